// Where each setting lies in the project file and the rule its value is read by. The
// opening (ReadProjectSettings) and the options rewrite (readProjectOptions) both read
// through these, so the two cannot come to read one file differently.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "project/project_file.h"
#include "project/project_settings.h"

namespace korvex::project {

// A setting's place: the key in the first section of that name.
struct FieldPlace {
  std::string_view section;
  std::string_view key;
};

// How a flag's text is taken: only "1" is on, or everything but "0" is on (a missing
// key and an empty value included).
enum class FlagRule { IsOne, NotZero };

struct FlagField {
  FieldPlace place;
  FlagRule rule;
};

namespace field {

// Both kinds.
inline constexpr FieldPlace kPathToProject{"Path to project", "path"};  // as the creator wrote it
inline constexpr FieldPlace kTimeout{"Time out", "Time"};
inline constexpr FieldPlace kThreads{"Threads", "Kol"};
inline constexpr FieldPlace kAutosave{"Autosave", "Time"};
inline constexpr FieldPlace kUserAgent{"Program identify", "Program"};
inline constexpr FieldPlace kRestart{"Restart", "parametr"};
inline constexpr FieldPlace kLogin{"Authentication", "Login"};
inline constexpr FieldPlace kPassword{"Authentication", "Password"};
inline constexpr FieldPlace kMaxFileSize{"Max filesize", "parametr"};
inline constexpr FieldPlace kMinFileSize{"Min filesize", "parametr"};
inline constexpr FieldPlace kInfoDate{"Info", "Date"};
inline constexpr FieldPlace kInfoUser{"Info", "User"};
inline constexpr FieldPlace kInfoDescription{"Info", "Description"};
inline constexpr FlagField kMorphing{{"Use morphing", "Parametr"}, FlagRule::IsOne};
inline constexpr FlagField kCutBanners{{"Cut banner", "parametr"}, FlagRule::IsOne};
inline constexpr FlagField kAcceptBadCertificates{{kAcceptBadCertificatesSection, "parametr"}, FlagRule::IsOne};

// Site projects. The [Start URL] "url" key makes the project a site project.
inline constexpr FieldPlace kStartUrl{"Start URL", "url"};
inline constexpr FieldPlace kIgnoreList{"Ignore URLs", "urls"};
inline constexpr FieldPlace kRequiredList{"Required URLs", "urls"};
inline constexpr FieldPlace kScanLevel{"Level scan", "Level"};
// The section of the file-type lines (the keys of kFileTypeLines) and of "Retri All".
inline constexpr std::string_view kFileTypesSection = "Retri files";
inline constexpr FlagField kAutoSub{{"Start URL", "Auto sub"}, FlagRule::NotZero};
inline constexpr FlagField kOnlyFromSite{{"Only from site", "parametr"}, FlagRule::NotZero};
inline constexpr FlagField kDownloadAllFiles{{kFileTypesSection, "Retri All"}, FlagRule::NotZero};
inline constexpr FlagField kBackgroundImages{{"Background graphics", "Parametr"}, FlagRule::IsOne};
inline constexpr FlagField kScanOnDeep{{"Scan on deep", "Parametr"}, FlagRule::IsOne};
inline constexpr FlagField kFindEmails{{"Find Email`s", "parametr"}, FlagRule::IsOne};
inline constexpr FlagField kLocalizeLinks{{"Localize links", "parametr"}, FlagRule::IsOne};
inline constexpr FlagField kParseSwf{{"Parse SWF", "parametr"}, FlagRule::IsOne};
inline constexpr FlagField kOpenStartPage{{"Project autostart", "parametr"}, FlagRule::IsOne};
inline constexpr FlagField kSiteUpdateLinks{{"Update Links", "parametr"}, FlagRule::IsOne};

// Known-links projects: the start list is "url1".."urlN" in [Start URLs].
inline constexpr FieldPlace kStartListCount{"Start URLs", "Razm"};
inline constexpr FieldPlace kReferer{"Referer", "Url"};
// A known-links project updates unless the file says "0".
inline constexpr FlagField kListUpdateLinks{{"Update Links", "parametr"}, FlagRule::NotZero};
inline constexpr FlagField kListUpdateFiles{{"Update Files", "Parametr"}, FlagRule::NotZero};

}  // namespace field

// The fields of one bound project file, read by the rules above. `path` names the file in
// errors. Both references must outlive the reader.
class ProjectFields {
 public:
  ProjectFields(const ProjectFileReader& file, const std::string& path) : m_file(file), m_path(path) {}

  KeyLookup lookup(FieldPlace place) const { return m_file.lookup(place.section, place.key); }
  std::string text(FieldPlace place) const { return lookup(place).value; }
  bool flag(FlagField field) const;
  // The value as a decimal whole number. Errors: Conversion for anything else (a missing
  // key and an empty value included).
  Result<std::int64_t> number(FieldPlace place) const;

  // A [Start URL] "url" makes a site project; anything else is a known-links project.
  ProjectKind kind() const;
  // Entry `number` (from 1) of a known-links project's start list.
  std::string startListEntry(std::int64_t number) const;
  // A site project's ignore list. Errors: Format when the file has no [Ignore URLs], the
  // sign of a damaged site project file.
  Result<std::vector<std::string>> ignoreList() const;
  std::vector<std::string> requiredList() const;

  const std::string& path() const { return m_path; }

 private:
  const ProjectFileReader& m_file;
  const std::string& m_path;
};

// The flags each kind reads, into the opening's ProjectSettings or the rewrite's
// ProjectOptions alike (both name them the same): the two readers take the same flags by
// the same rules.
template <typename Settings>
void readFlagsOfBothKinds(const ProjectFields& fields, Settings& s) {
  s.morphing = fields.flag(field::kMorphing);
  s.cutBanners = fields.flag(field::kCutBanners);
  s.acceptBadCertificates = fields.flag(field::kAcceptBadCertificates);
}

template <typename Settings>
void readSiteFlags(const ProjectFields& fields, Settings& s) {
  s.downloadAllFiles = fields.flag(field::kDownloadAllFiles);
  s.backgroundImages = fields.flag(field::kBackgroundImages);
  s.scanOnDeep = fields.flag(field::kScanOnDeep);
  s.findEmails = fields.flag(field::kFindEmails);
  s.localizeLinks = fields.flag(field::kLocalizeLinks);
  s.parseSwf = fields.flag(field::kParseSwf);
  s.openStartPage = fields.flag(field::kOpenStartPage);
  s.updateLinks = fields.flag(field::kSiteUpdateLinks);
  readFlagsOfBothKinds(fields, s);
}

template <typename Settings>
void readKnownLinksFlags(const ProjectFields& fields, Settings& s) {
  s.updateLinks = fields.flag(field::kListUpdateLinks);
  s.updateFiles = fields.flag(field::kListUpdateFiles);
  readFlagsOfBothKinds(fields, s);
}

}  // namespace korvex::project
