#include "project/project_options_reader.h"

#include "common/text.h"
#include "project/project_fields.h"
#include "project/project_file.h"
#include "project/project_settings.h"

namespace korvex::project {
namespace {

// Numbers as the rewrite takes them: a missing or empty value is the setting's default,
// and so is one that does not convert; that one is reported once the rest is read.
class OptionNumbers {
 public:
  explicit OptionNumbers(const ProjectFields& fields) : m_fields(fields) {}

  std::int64_t operator()(FieldPlace place, std::int64_t missing) {
    KeyLookup found = m_fields.lookup(place);
    if (!found.found() || found.value.empty()) return missing;
    auto n = parseDecimal(found.value);
    if (!n) m_bad = "[" + std::string(place.section) + "] " + std::string(place.key) + "=" + found.value;
    return n.value_or(missing);
  }

  // A Conversion error naming the last number that did not convert, if any.
  Status status() const {
    if (m_bad.empty()) return Status::success();
    return makeError(ErrorCode::Conversion, "Not a whole number: " + m_bad, m_fields.path());
  }

 private:
  const ProjectFields& m_fields;
  std::string m_bad;
};

Status readSiteOptions(const ProjectFields& fields, OptionNumbers& number, ProjectOptions& o) {
  auto ignore = fields.ignoreList();
  if (!ignore) return ignore.error();
  o.typedStartAddress = fields.text(field::kStartUrl);
  o.onlyFromSite = fields.flag(field::kOnlyFromSite);
  o.ignoreList = std::move(*ignore);
  o.requiredList = fields.requiredList();
  for (int c = 0; c < 6; ++c) {
    const FileTypeLine& type = kFileTypeLines[c];
    o.typeLists[c] = fields.text({field::kFileTypesSection, type.key});
    o.minSizes[c] = number({field::kFileTypesSection, type.minKey}, 0);
    o.maxSizes[c] = number({field::kFileTypesSection, type.maxKey}, 0);
  }
  o.scanLevel = fields.text(field::kScanLevel);
  readSiteFlags(fields, o);
  return Status::success();
}

Status readKnownLinksOptions(const ProjectFields& fields, OptionNumbers& number, ProjectOptions& o) {
  // The whole list is rewritten: one cut short by its capacity would lose addresses.
  const std::int64_t count = number(field::kStartListCount, 0);
  if (count < 0 || count > static_cast<std::int64_t>(kStartListCapacity))
    return makeError(ErrorCode::Format, "The start list's count is out of range", fields.path());
  for (std::int64_t i = 1; i <= count; ++i) o.startList.push_back(fields.startListEntry(i));
  o.referer = fields.text(field::kReferer);
  readKnownLinksFlags(fields, o);
  return Status::success();
}

Status readCommonOptions(const ProjectFields& fields, OptionNumbers& number,
                         const settings::PasswordProtector& protector, ProjectOptions& o) {
  o.timeoutSec = number(field::kTimeout, 60);
  o.threads = number(field::kThreads, 4);
  o.autosaveSec = number(field::kAutosave, 600);
  o.userAgent = fields.text(field::kUserAgent);
  o.maxFileSize = number(field::kMaxFileSize, 0);
  o.minFileSize = number(field::kMinFileSize, 0);
  o.restartMin = number(field::kRestart, 2);
  o.login = fields.text(field::kLogin);
  // Unlike the opening, the rewrite cannot go on without the password: it would write
  // the file without it.
  auto password = protector.unprotect(fields.text(field::kPassword));
  if (!password) return password.error();
  o.password = *password;
  o.info = {fields.text(field::kInfoDate), fields.text(field::kInfoUser), fields.text(field::kInfoDescription)};
  return Status::success();
}

}  // namespace

Result<ProjectFileOptions> readProjectOptions(const std::string& path, const settings::PasswordProtector& protector) {
  auto reader = ProjectFileReader::bind(path);
  if (!reader) return reader.error();
  const ProjectFields fields(*reader, path);
  OptionNumbers number(fields);

  ProjectFileOptions read;
  read.kind = fields.kind();
  Status kindRead = read.kind == kKindSite ? readSiteOptions(fields, number, read.options)
                                           : readKnownLinksOptions(fields, number, read.options);
  if (!kindRead) return kindRead.error();
  if (auto s = readCommonOptions(fields, number, protector, read.options); !s) return s.error();
  if (auto s = number.status(); !s) return s.error();
  return read;
}

}  // namespace korvex::project
