/*
 * Reads the settings of a bound project file by their field places: flags by their rule, numbers
 * as decimals with an error naming the section and key, and the project kind and lists.
 */
#include "project/project_fields.h"

#include "common/text.h"

namespace korvex::project {

bool ProjectFields::flag(FlagField field) const {
  const std::string value = text(field.place);
  // Example: a value "2" is off under IsOne but on under NotZero; a missing key gives an empty
  // value, so NotZero reads it as on.
  return field.rule == FlagRule::IsOne ? value == "1" : value != "0";
}

Result<std::int64_t> ProjectFields::number(FieldPlace place) const {
  const std::string value = text(place);
  auto n = parseDecimal(value);
  if (!n)
    return makeError(
        ErrorCode::Conversion,
        "'" + value + "' is not a valid number in [" + std::string(place.section) + "] " + std::string(place.key),
        m_path);
  return *n;
}

// A missing "url" key in a [Start URL] section that is the last in the file gives no error, so
// that file still counts as a site project.
ProjectKind ProjectFields::kind() const { return lookup(field::kStartUrl).found() ? kKindSite : kKindKnownLinks; }

std::string ProjectFields::startListEntry(std::int64_t number) const {
  // Example: number 3 looks up "url3" in the [Start URLs] section; an absent entry gives an empty
  // string.
  return m_file.lookup(field::kStartListCount.section, "url" + std::to_string(number)).value;
}

Result<std::vector<std::string>> ProjectFields::ignoreList() const {
  KeyLookup ignore = lookup(field::kIgnoreList);
  // found() is also false when the section exists but lacks "urls" and another section follows it,
  // so that case gets this same Format error.
  if (!ignore.found()) return makeError(ErrorCode::Format, "The project file has no [Ignore URLs] section", m_path);
  return ReadListValue(ignore.value);
}

std::vector<std::string> ProjectFields::requiredList() const { return ReadListValue(text(field::kRequiredList)); }

}  // namespace korvex::project
