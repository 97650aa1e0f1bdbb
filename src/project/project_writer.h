// Writers of the project file: the two creating commands (site and known-links), the
// options rewrite, and the initial crawl state each creator writes beside the project.
// Every file is written whole through a temporary file, so a failure leaves the old one.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/result.h"
#include "project/project_settings.h"
#include "settings/password_protection.h"

namespace korvex::project {

// Default extension lists of site projects, one per file category, in category order.
struct FileTypeLine {
  const char* key;
  const char* defaultList;
  const char* minKey;
  const char* maxKey;
};
extern const FileTypeLine kFileTypeLines[6];

struct ProjectInfo {
  std::string date;         // creation date in the short date format
  std::string user;         // the creating user's name
  std::string description;  // free comment; only its first line is kept
};

struct SiteProjectRequest {
  std::string path;          // the project file, extension already fixed
  std::string typedAddress;  // the start address as typed (normalised here)
  bool onlyFromSite = true;
  bool findEmails = false;
  std::string login;
  std::string password;
  ProjectInfo info;
  bool acceptBadCertificates = false;  // [Accept bad certificates]
  // The wizard's own values; without them the depth limit follows the address and the
  // wait time and streams take their defaults (60 seconds, 4 streams).
  std::optional<std::int64_t> depthLimit;
  std::int64_t timeoutSec = 60;
  std::int64_t threads = 4;
};

struct KnownLinksProjectRequest {
  std::string path;
  std::vector<std::string> addresses;  // exactly as entered, empty lines included
  std::string referer;
  std::string login;
  std::string password;
  ProjectInfo info;
  bool acceptBadCertificates = false;  // [Accept bad certificates]
};

// Writes a new site project file and its initial crawl state; fills `settings` as the
// written file says (kind, path, folder, start address, defaults) and sets "New project".
Status createSiteProject(const SiteProjectRequest& request, const settings::PasswordProtector& protector,
                         ProjectSettings& settings);
// Same for a known-links project: every address waits in the initial crawl state.
Status createKnownLinksProject(const KnownLinksProjectRequest& request,
                               const settings::PasswordProtector& protector, ProjectSettings& settings);

// Values of the options dialog for the rewrite of an existing project file.
struct ProjectOptions {
  // Site projects.
  std::string typedStartAddress;
  bool onlyFromSite = true;
  std::vector<std::string> ignoreList;
  std::vector<std::string> requiredList;
  bool downloadAllFiles = false;
  // Extension lists and size limits of the six categories, used when !downloadAllFiles.
  std::string typeLists[6];
  std::int64_t minSizes[6] = {};
  std::int64_t maxSizes[6] = {};
  std::string scanLevel;  // written as given ("5")
  bool backgroundImages = true;
  bool scanOnDeep = false;
  bool findEmails = false;
  bool localizeLinks = true;
  bool parseSwf = true;
  bool openStartPage = true;
  // Known-links projects.
  std::vector<std::string> startList;
  std::string referer;
  // Both kinds.
  std::int64_t timeoutSec = 60;
  std::int64_t threads = 4;
  std::int64_t autosaveSec = 600;
  std::string userAgent;
  bool morphing = false;
  bool updateLinks = false;
  bool updateFiles = false;
  bool cutBanners = true;
  std::int64_t maxFileSize = 0;
  std::int64_t minFileSize = 0;
  std::int64_t restartMin = 2;
  std::string login;
  std::string password;
  ProjectInfo info;
  bool acceptBadCertificates = false;  // [Accept bad certificates], the last section
};

// Rewrites the project file at `path` of kind `kind` from `options`: the new text goes to
// "<path>$" and replaces the old file only once it is complete. Lines 1-3 of the old file
// are kept; a site project keeps its section headers of lines 6, 8, 10, 12 and, when every
// file is to be downloaded, its 18 file-type lines.
Status rewriteProjectOptions(const std::string& path, ProjectKind kind, const ProjectOptions& options,
                             const settings::PasswordProtector& protector);

// The initial crawl state texts of the two creators.
std::string initialSiteCrawlState();
std::string initialKnownLinksCrawlState(const std::vector<std::string>& addresses);

}  // namespace korvex::project
