// Attribute values and script calls read straight from a tag's whole text. Most tags that
// hold a link write it plainly (` href="/a/b.htm"`, ` src=x.gif`): their parameter text
// holds the value as the same bytes, so the tag rules can read it there without the
// parameter text being built. Each reader says when it cannot be sure.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace korvex::analysis {

// The argument holding the first "." of the first call in `rest`, or nothing.
std::optional<std::string_view> callArgument(std::string_view rest);

// The value of the attribute whose name of `nameLength` letters ends at the "=" at
// `equals`, read from the tag's text, when the parameter text holds it as those bytes
// (see the definition for when that is); nothing otherwise.
std::optional<std::string_view> plainAttributeValue(std::string_view tagText, std::size_t equals,
                                                    std::size_t nameLength);

// What the script call rule gives for a tag, read from its text: `unknown` when only
// the parameter text can tell.
struct PlainScriptCall {
  bool unknown = false;
  std::optional<std::string_view> argument;
};

// The script call rule for the "javascript:" whose ":" stands at `colon`, read from the
// tag's text; the argument views `storage`.
PlainScriptCall plainScriptCall(std::string_view tagText, std::size_t colon, std::string& storage);

}  // namespace korvex::analysis
