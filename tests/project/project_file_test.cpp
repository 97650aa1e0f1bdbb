/*
 * Checks how ReadProjectKey looks up a key in a project file and how ReadListValue splits a list
 * value. The lookup runs over one CRLF text written to a temporary folder. Each lookup is expected
 * to return an ok Result, and a missing section or key shows up only in the result's error field.
 * A file that cannot be read instead fails the Result itself, with ErrorCode::Io.
 */
#include "project/project_file.h"

#include <gtest/gtest.h>

#include "support/temp_folder.h"

namespace korvex::project {
namespace {

// Each section sets up a lookup rule: "[Twice]" appears twice and repeats key k, "[Lists]" holds
// one list with a trailing semicolon and one without, and "[Last]" closes the file for the
// missing-key-in-last-section case.
const char* kFile =
    "[Path to project]\r\n"
    "path=/p/a.kxp\r\n"
    "[Start URL]\r\n"
    "url=http://h/q.php?a=b=c\r\n"
    "Auto sub=0\r\n"
    "\r\n"
    "[Twice]\r\n"
    "k=first\r\n"
    "k=second\r\n"
    "[Twice]\r\n"
    "later=x\r\n"
    "[Lists]\r\n"
    "a=x;y;\r\n"
    "b=x;y\r\n"
    "[Last]\r\n"
    "present=1\r\n";

TEST(ReadProjectKey, LookupRules) {
  test::TempFolder dir;
  std::string path = dir.write("a.kxp", kFile);
  // The markers are copied into strings so that Case.error compares as text, and an empty error
  // means the lookup found its section and key.
  const std::string sectionMissing(kSectionNotFound), keyMissing(kKeyNotFound);
  struct Case {
    const char* section;
    const char* key;
    const char* value;
    std::string error;
  };
  // Each row holds the section, the key, the value and the error expected from ReadProjectKey; an
  // empty value together with an empty error means nothing was found and nothing was reported.
  const Case cases[] = {
      {"Path to project", "path", "/p/a.kxp", ""},
      {"Start URL", "url", "http://h/q.php?a=b=c", ""},  // everything after the first "="
      {"Start URL", "Auto sub", "0", ""},                // a blank line is skipped
      {"start url", "url", "", sectionMissing},          // section names are case-sensitive
      {"Start URL ", "url", "", sectionMissing},
      {"Start URL", "URL", "", keyMissing},              // so are keys
      {"Twice", "k", "first", ""},                       // first key of the first section
      {"Twice", "later", "", keyMissing},                // a later section of the same name is never seen
      {"Last", "present", "1", ""},
      {"Last", "absent", "", ""},                        // missing from the last section: no error
      {"Nowhere", "x", "", sectionMissing},
  };
  for (const auto& c : cases) {
    auto r = ReadProjectKey(path, c.section, c.key);
    // Even a missing section or key must give an ok Result, because the miss is carried in the
    // error field instead.
    ASSERT_TRUE(r.ok());
    // The streamed section and key name the failing row, since the loop itself gives no context.
    EXPECT_EQ(r->value, c.value) << "[" << c.section << "] " << c.key;
    EXPECT_EQ(r->error, c.error) << "[" << c.section << "] " << c.key;
  }
}

TEST(ReadProjectKey, ListValuesAndUnreadableFile) {
  test::TempFolder dir;
  std::string path = dir.write("a.kxp", kFile);
  // "x;y;" splits into two items, so the trailing semicolon adds no empty item.
  EXPECT_EQ(ReadListValue(ReadProjectKey(path, "Lists", "a")->value), (std::vector<std::string>{"x", "y"}));
  // "x;y" gives only "x": text after the last semicolon is not taken as an item.
  EXPECT_EQ(ReadListValue(ReadProjectKey(path, "Lists", "b")->value), (std::vector<std::string>{"x"}));
  // Each semicolon ends one item, so ";;" gives two empty strings.
  EXPECT_EQ(ReadListValue(";;"), (std::vector<std::string>{"", ""}));
  // A file that does not exist fails the Result itself, unlike a missing section, which stays ok.
  auto missing = ReadProjectKey(dir.file("none.kxp"), "Start URL", "url");
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().code, ErrorCode::Io);
}

}  // namespace
}  // namespace korvex::project
