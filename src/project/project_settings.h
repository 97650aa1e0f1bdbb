// The in-memory image of the open project: one instance, owned by the front end and
// passed down to the crawl, the filters and the mirror.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace korvex::project {

// The two kinds of project. No file holds the kind: the project file's reader decides it
// (a [Start URL] section makes a site project).
enum class ProjectKind { None, Site, KnownLinks };
inline constexpr ProjectKind kKindSite = ProjectKind::Site;
inline constexpr ProjectKind kKindKnownLinks = ProjectKind::KnownLinks;

// Whether a project is open, and whether it was just created.
enum class ProjectState { Closed, New, Open };
inline constexpr ProjectState kStateNew = ProjectState::New;
inline constexpr ProjectState kStateOpen = ProjectState::Open;

// The project file's section of the certificate choice; written after every other section,
// so the line positions that other readers rely on stay where they were.
inline constexpr const char* kAcceptBadCertificatesSection = "Accept bad certificates";

inline constexpr std::size_t kIgnoreListCapacity = 1000;
inline constexpr std::size_t kStartListCapacity = 100'000;

struct ProjectSettings {
  // Identity and state.
  std::string projectPath;    // full path of the project file
  std::string projectFolder;  // projectPath up to its last separator; the mirror's root
  std::string lastFolder;     // where project file dialogs open
  ProjectKind kind = ProjectKind::None;
  ProjectState projectState = ProjectState::Closed;

  // Crawl settings.
  std::string startUrl;
  bool autoSub = false;
  std::vector<std::string> startList;  // known-links projects
  std::string referer;
  std::uint16_t scanLevel = 0;
  std::int32_t timeoutSec = 0;
  std::int32_t threads = 0;
  std::int32_t autosaveSec = 0;
  std::string userAgent;
  bool morphing = false;
  bool backgroundImages = false;
  bool updateLinks = false;
  bool updateFiles = false;
  bool cutBanners = false;
  bool scanOnDeep = false;
  bool localizeLinks = false;
  bool parseSwf = false;
  bool downloadAllFiles = false;
  bool findEmails = false;
  std::string login;
  std::string password;  // clear text in memory; protected in the file
  bool openStartPage = false;
  std::int32_t restartMin = 0;
  std::vector<std::string> ignoreList;
  // [Required URLs]: addresses fetched in any case. The options dialog adds them to an
  // existing queue; a queue that begins with the start page gets them after it.
  std::vector<std::string> requiredList;
  std::int32_t maxFileSize = 0;
  std::int32_t minFileSize = 0;
  // [Accept bad certificates]: fetch https documents whose server certificate fails
  // verification. Off when the key is missing (files of earlier versions).
  bool acceptBadCertificates = false;

  bool isSite() const { return kind == kKindSite; }
  bool isKnownLinks() const { return kind == kKindKnownLinks; }
  // Companion files: the project path less its last three characters plus the extension.
  std::string crawlStatePath() const;
  std::string emailPath() const;
  std::string schedulePath() const;
};

// True when `address` equals an entry of the ignore list (whole text, case-sensitive).
bool IsIgnoredUrl(const ProjectSettings& settings, const std::string& address);

}  // namespace korvex::project
