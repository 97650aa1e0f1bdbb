// Script calls read straight from a tag's text: the argument the parameter text would
// give, for the shapes of calls and for tags long and short.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

#include "analysis/tag_text_values.h"

namespace korvex::analysis {
namespace {

TEST(TagTextValues, ScriptCallArgumentsReadFromTheTag) {
  struct Case {
    const char* tag;
    bool unknown;
    const char* argument;  // nullptr: no argument
  };
  const Case cases[] = {
      {"<a href=\"javascript:popup('photo1.htm')\">", false, "photo1.htm"},
      {"<a href=\"javascript:win('x',b.htm)\">", false, "b.htm"},
      {"<a href=\"javascript:win(a.htm,'x')\">", false, "a.htm"},
      {"<a href=\"javascript:win(x\xDE" "b.htm)\">", false, "b.htm"},
      {"<a href=\"javascript:go('a\\b.htm')\">", false, "a/b.htm"},
      {"<a href=JavaScript:go(\"a.htm\")>", false, "a.htm"},
      {"<a href=\"javascript:void(0)\">", false, nullptr},
      {"<a class=\"a-rather-long-class-name-for-the-menu\" href=\"javascript:win('x',b.htm)\">", false, "b.htm"},
      {"<a title=x javascript:go(a.htm)>", true, nullptr},    // not in a value
      {"<a href=\"javascript:go(a.htm\" x)>", true, nullptr},  // the ")" is in the next parameter
  };
  std::string storage;
  for (const Case& c : cases) {
    const std::string tag = c.tag;
    const PlainScriptCall call = plainScriptCall(tag, tag.find(':'), storage);
    EXPECT_EQ(call.unknown, c.unknown) << tag;
    ASSERT_EQ(call.argument.has_value(), c.argument != nullptr) << tag;
    if (c.argument) {
      EXPECT_EQ(*call.argument, c.argument) << tag;
    }
  }
}

TEST(TagTextValues, CallArgumentOfShortAndLongTexts) {
  const std::string padding(70, 'x');
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {"popup(photo1.htm)", "photo1.htm"},
      {"win(x,b.htm,y)", "b.htm"},
      {"win(x\xDE" "b.htm)", "b.htm"},
      {"win(a.htm,x) go(c.htm)", "a.htm"},
      {"x)go(a.htm)", std::nullopt},  // the first ")" comes first
      {"go(a)(b.htm)", std::nullopt},
      {"go()", std::nullopt},
      {"go(.)", "."},
      {"win(x," + padding + ".htm,y)", padding + ".htm"},
      {padding + "win(x,b.htm)", "b.htm"},
      {padding + "go(" + padding + ")", std::nullopt},
  };
  for (const auto& [rest, argument] : cases) EXPECT_EQ(callArgument(rest), argument) << rest;
}

}  // namespace
}  // namespace korvex::analysis
