// korvex-cli new-site, new-list and status: creating projects as the creating dialogs
// would write them when confirmed, and printing a project's statistics.
#include <pwd.h>
#include <unistd.h>

#include <cstdio>
#include <clocale>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <iostream>

#include "cli/cli_session.h"
#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "cli/project_run.h"
#include "cli/setting_options.h"
#include "common/file_io.h"
#include "common/text.h"
#include "project/project_statistics.h"
#include "project/project_writer.h"
#include "project/start_address.h"

namespace korvex::cli {
namespace {

std::string todayShortDate() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  char buffer[64];
  std::setlocale(LC_TIME, "");
  std::size_t n = std::strftime(buffer, sizeof buffer, "%x", &local);
  return std::string(buffer, n);
}

std::string userName() {
  if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_name) return pw->pw_name;
  if (const char* user = std::getenv("USER")) return user;
  return {};
}

std::string readPasswordLine() {
  std::string line;
  std::getline(std::cin, line);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

// Makes the project's folder and refuses to overwrite an existing file unless forced.
Result<std::string> prepareProjectPath(const std::string& given, bool force) {
  std::string path = project::withProjectExtension(std::filesystem::absolute(given).lexically_normal().string());
  if (fileExists(path) && !force)
    return makeError(ErrorCode::Refused, "the project file exists (use --force to overwrite it)", path);
  std::error_code ec;
  std::filesystem::create_directories(parentFolder(path), ec);
  if (ec) return makeError(ErrorCode::Io, "cannot create the project folder (" + ec.message() + ")", parentFolder(path));
  return path;
}

Result<bool> parseFlag(const std::optional<std::string>& value, bool fallback, const char* option) {
  if (!value) return fallback;
  if (*value == "0") return false;
  if (*value == "1") return true;
  return makeError(ErrorCode::Refused, std::string(option) + " takes 0 or 1");
}

// The folder (and project name) of `mirror` for an address: its host, a port joined by
// "_" as the mirror's own host folders are named.
std::string mirrorFolderName(const std::string& typed) {
  const std::string url = project::normalizeStartAddress(typed).url;
  const auto schemeEnd = url.find("://");
  const std::size_t hostBegin = schemeEnd == std::string::npos ? 0 : schemeEnd + 3;
  std::string host = url.substr(hostBegin, url.find('/', hostBegin) - hostBegin);
  if (const auto at = host.rfind('@'); at != std::string::npos) host.erase(0, at + 1);  // never a log-in
  for (char& ch : host)
    if (ch == ':') ch = '_';
  if (host.empty() || host == "." || host == "..") return {};
  return host;
}


// The options new-site and mirror share besides the setting options.
struct SiteCreation {
  std::optional<std::string> output;
  Result<bool> emails = false;
  std::optional<std::string> login;
  bool passwordFromStdin = false;
  bool addWww = false;
  bool force = false;
  Result<SettingChanges> changes = SettingChanges{};
};

SiteCreation takeSiteCreation(Arguments& a) {
  SiteCreation c;
  c.output = a.take("--output", "-o");
  c.emails = parseFlag(a.take("--emails"), false, "--emails");
  c.login = a.take("--login");
  c.passwordFromStdin = a.takeFlag("--password-stdin");
  c.addWww = a.takeFlag("--add-www");
  c.force = a.takeFlag("--force");
  c.changes = takeSettingChanges(a);
  return c;
}

// Writes a new site project at `path` from the typed address and applies the setting
// changes through the options rewrite. Returns the exit code (0 on success).
int createSite(CliSession& session, const std::string& path, std::string address, const SiteCreation& c) {
  // The creating dialog asks whether to add "www."; without --add-www the answer is No.
  if (c.addWww && toLowerAscii(address).find("www.") == std::string::npos) address = project::withWwwPrefix(address);
  if (address.find(' ') != std::string::npos) return usageError(session.text()(3, 10));
  if (auto s = checkKind(*c.changes, true); !s) return usageError(s.error().describe());

  project::SiteProjectRequest request;
  request.path = path;
  request.typedAddress = address;
  request.onlyFromSite = c.changes->onlySite.value_or(true);
  request.findEmails = *c.emails;
  request.login = c.login.value_or("");
  if (c.passwordFromStdin) request.password = readPasswordLine();
  request.info = {todayShortDate(), userName(), ""};
  project::ProjectSettings settings;
  if (auto s = project::createSiteProject(request, session.protector(), settings); !s)
    return fail(s.error().describe(), kExitWriteError);
  if (c.changes->any()) {
    if (auto s = changeProjectSettings(path, *c.changes, session.protector()); !s)
      return fail(s.error().describe(), s.error().code == ErrorCode::Io ? kExitWriteError : kExitUsage);
  }
  return kExitComplete;
}

}  // namespace

int runNewSite(std::vector<std::string> args) {
  Arguments a(std::move(args));
  SiteCreation creation = takeSiteCreation(a);
  auto rest = a.positional();
  if (!rest) return usageError(rest.error().describe());
  if (!creation.changes) return usageError(creation.changes.error().describe());
  if (!creation.emails) return usageError(creation.emails.error().describe());
  if (rest->size() != 1 || !creation.output) return usageError("usage: korvex-cli new-site URL -o FILE.kxp [options]");

  CliSession session;
  auto path = prepareProjectPath(*creation.output, creation.force);
  if (!path) return fail(path.error().describe(), path.error().code == ErrorCode::Io ? kExitWriteError : kExitProjectUnusable);
  if (int code = createSite(session, *path, (*rest)[0], creation); code != kExitComplete) return code;
  std::printf("%s\n", path->c_str());
  return kExitComplete;
}

int runMirror(std::vector<std::string> args) {
  Arguments a(std::move(args));
  SiteCreation creation = takeSiteCreation(a);
  auto verbosity = takeVerbosity(a);
  auto rest = a.positional();
  if (!rest) return usageError(rest.error().describe());
  if (!creation.changes) return usageError(creation.changes.error().describe());
  if (!creation.emails) return usageError(creation.emails.error().describe());
  if (!verbosity) return usageError(verbosity.error().describe());
  if (rest->size() != 1) return usageError("usage: korvex-cli mirror URL [-o DIR] [options]");

  // A copier's defaults: no depth limit and every file type, unless the options say more.
  SettingChanges& changes = *creation.changes;
  if (!changes.depth) changes.depth = 0;
  if (!changes.types && !changes.allTypes) changes.allTypes = true;
  if (auto s = checkKind(changes, true); !s) return usageError(s.error().describe());

  const std::string address = (*rest)[0];
  const std::string folder = creation.output ? *creation.output : mirrorFolderName(address);
  if (folder.empty()) return usageError("the address names no host: " + address);
  const std::string path = std::filesystem::absolute(folder + "/" + mirrorFolderName(address) + ".kxp")
                               .lexically_normal()
                               .string();
  CliSession session;
  if (fileExists(path) && !creation.force) {
    // The folder holds this site's project from an earlier run: it resumes.
    if (auto s = changeProjectSettings(path, changes, session.protector()); !s)
      return fail(s.error().describe(), s.error().code == ErrorCode::Io ? kExitWriteError : kExitProjectUnusable);
  } else {
    auto prepared = prepareProjectPath(path, true);
    if (!prepared) return fail(prepared.error().describe(), kExitWriteError);
    if (int code = createSite(session, path, address, creation); code != kExitComplete) return code;
  }
  RunOptions options;
  options.fast = true;
  options.verbosity = *verbosity;
  return runProject(path, options);
}

int runNewList(std::vector<std::string> args) {
  Arguments a(std::move(args));
  auto output = a.take("--output", "-o");
  auto fromFile = a.take("--from-file");
  auto login = a.take("--login");
  bool passwordFromStdin = a.takeFlag("--password-stdin");
  bool force = a.takeFlag("--force");
  auto changes = takeSettingChanges(a);
  auto rest = a.positional();
  if (!rest) return usageError(rest.error().describe());
  if (!changes) return usageError(changes.error().describe());
  if (auto s = checkKind(*changes, false); !s) return usageError(s.error().describe());
  if (!output || (fromFile.has_value() == !rest->empty()))
    return usageError("usage: korvex-cli new-list -o FILE.kxp (--from-file LIST.txt | URL...)");

  std::vector<std::string> addresses = *rest;
  if (fromFile) {
    auto content = readWholeFile(*fromFile);
    if (!content) return fail(content.error().describe());
    // Importing takes every non-empty line, in file order.
    for (auto& line : splitLines(*content))
      if (!line.empty()) addresses.push_back(line);
  }
  if (addresses.empty()) return usageError("the address list is empty");
  if (addresses.size() > project::kStartListCapacity)
    return usageError("the address list holds more than " + std::to_string(project::kStartListCapacity) +
                      " addresses");

  CliSession session;
  auto path = prepareProjectPath(*output, force);
  if (!path) return fail(path.error().describe(), path.error().code == ErrorCode::Io ? kExitWriteError : kExitProjectUnusable);
  project::KnownLinksProjectRequest request;
  request.path = *path;
  request.addresses = std::move(addresses);
  request.referer = changes->referer.value_or("");
  request.login = login.value_or("");
  if (passwordFromStdin) request.password = readPasswordLine();
  request.info = {todayShortDate(), userName(), ""};
  project::ProjectSettings settings;
  if (auto s = project::createKnownLinksProject(request, session.protector(), settings); !s)
    return fail(s.error().describe(), kExitWriteError);
  if (changes->any()) {
    if (auto s = changeProjectSettings(*path, *changes, session.protector()); !s)
      return fail(s.error().describe(), kExitWriteError);
  }
  std::printf("%s\n", path->c_str());
  return kExitComplete;
}

int runSet(std::vector<std::string> args) {
  Arguments a(std::move(args));
  auto changes = takeSettingChanges(a);
  auto rest = a.positional();
  if (!rest) return usageError(rest.error().describe());
  if (!changes) return usageError(changes.error().describe());
  if (rest->size() != 1) return usageError("usage: korvex-cli set FILE.kxp OPTIONS (see korvex-cli set --help)");
  if (!changes->any()) return usageError("nothing to change: name at least one setting (see korvex-cli set --help)");
  const std::string& path = (*rest)[0];
  if (!fileExists(path)) return fail("No such project file: " + path, kExitProjectUnusable);
  CliSession session;
  if (auto s = changeProjectSettings(path, *changes, session.protector()); !s) {
    const ErrorCode code = s.error().code;
    return fail(s.error().describe(), code == ErrorCode::Refused ? kExitUsage
                                      : code == ErrorCode::Io    ? kExitWriteError
                                                                 : kExitProjectUnusable);
  }
  return kExitComplete;
}

int runStatus(std::vector<std::string> args) {
  Arguments a(std::move(args));
  auto rest = a.positional();
  if (!rest) return usageError(rest.error().describe());
  if (rest->size() != 1) return usageError("usage: korvex-cli status FILE.kxp");
  CliSession session;
  auto opened = session.openForCommand((*rest)[0]);
  if (!opened) return fail(opened.error().describe(), kExitProjectUnusable);
  auto& [ui, settings, queue] = **opened;
  auto s = project::countStatistics(queue, settings.isSite());
  std::printf("queued: %lld\ndownloaded: %lld\ntimed-out: %lld\nfailed: %lld\nsize-refused: %lld\naborted: %lld\nbytes: %lld\n",
              static_cast<long long>(s.queued), static_cast<long long>(s.downloaded), static_cast<long long>(s.timedOut),
              static_cast<long long>(s.failed), static_cast<long long>(s.sizeRefused), static_cast<long long>(s.aborted),
              static_cast<long long>(s.bytes));
  return 0;
}

}  // namespace korvex::cli
