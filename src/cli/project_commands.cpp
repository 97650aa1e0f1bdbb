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

}  // namespace

int runNewSite(std::vector<std::string> args) {
  Arguments a(std::move(args));
  auto output = a.take("--output", "-o");
  auto onlySite = parseFlag(a.take("--only-site"), true, "--only-site");
  auto emails = parseFlag(a.take("--emails"), false, "--emails");
  auto login = a.take("--login");
  bool passwordFromStdin = a.takeFlag("--password-stdin");
  bool addWww = a.takeFlag("--add-www");
  auto badCertificates = parseFlag(a.take("--accept-bad-certificates"), false, "--accept-bad-certificates");
  bool force = a.takeFlag("--force");
  auto rest = a.positional();
  if (!rest) return fail(rest.error().describe());
  if (!onlySite) return fail(onlySite.error().describe());
  if (!emails) return fail(emails.error().describe());
  if (!badCertificates) return fail(badCertificates.error().describe());
  if (rest->size() != 1 || !output) return fail("usage: korvex-cli new-site URL -o FILE.kxp [options]");

  CliSession session;
  std::string address = (*rest)[0];
  // The creating dialog asks whether to add "www."; without --add-www the answer is No.
  if (addWww && toLowerAscii(address).find("www.") == std::string::npos) address = project::withWwwPrefix(address);
  if (address.find(' ') != std::string::npos) return fail(session.text()(3, 10));
  auto path = prepareProjectPath(*output, force);
  if (!path) return fail(path.error().describe());

  project::SiteProjectRequest request;
  request.path = *path;
  request.typedAddress = address;
  request.onlyFromSite = *onlySite;
  request.findEmails = *emails;
  request.acceptBadCertificates = *badCertificates;
  request.login = login.value_or("");
  if (passwordFromStdin) request.password = readPasswordLine();
  request.info = {todayShortDate(), userName(), ""};
  project::ProjectSettings settings;
  if (auto s = project::createSiteProject(request, session.protector(), settings); !s) return fail(s.error().describe());
  std::printf("%s\n", path->c_str());
  return 0;
}

int runNewList(std::vector<std::string> args) {
  Arguments a(std::move(args));
  auto output = a.take("--output", "-o");
  auto fromFile = a.take("--from-file");
  auto referer = a.take("--referer");
  auto login = a.take("--login");
  bool passwordFromStdin = a.takeFlag("--password-stdin");
  auto badCertificates = parseFlag(a.take("--accept-bad-certificates"), false, "--accept-bad-certificates");
  bool force = a.takeFlag("--force");
  auto rest = a.positional();
  if (!rest) return fail(rest.error().describe());
  if (!badCertificates) return fail(badCertificates.error().describe());
  if (!output || (fromFile.has_value() == !rest->empty()))
    return fail("usage: korvex-cli new-list -o FILE.kxp (--from-file LIST.txt | URL...)");

  std::vector<std::string> addresses = *rest;
  if (fromFile) {
    auto content = readWholeFile(*fromFile);
    if (!content) return fail(content.error().describe());
    // Importing takes every non-empty line, in file order.
    for (auto& line : splitLines(*content))
      if (!line.empty()) addresses.push_back(line);
  }
  if (addresses.empty()) return fail("the address list is empty");
  if (addresses.size() > project::kStartListCapacity)
    return fail("the address list holds more than " + std::to_string(project::kStartListCapacity) + " addresses");

  CliSession session;
  auto path = prepareProjectPath(*output, force);
  if (!path) return fail(path.error().describe());
  project::KnownLinksProjectRequest request;
  request.path = *path;
  request.addresses = std::move(addresses);
  request.referer = referer.value_or("");
  request.acceptBadCertificates = *badCertificates;
  request.login = login.value_or("");
  if (passwordFromStdin) request.password = readPasswordLine();
  request.info = {todayShortDate(), userName(), ""};
  project::ProjectSettings settings;
  if (auto s = project::createKnownLinksProject(request, session.protector(), settings); !s)
    return fail(s.error().describe());
  std::printf("%s\n", path->c_str());
  return 0;
}

int runStatus(std::vector<std::string> args) {
  Arguments a(std::move(args));
  auto rest = a.positional();
  if (!rest) return fail(rest.error().describe());
  if (rest->size() != 1) return fail("usage: korvex-cli status FILE.kxp");
  CliSession session;
  auto opened = session.openForCommand((*rest)[0]);
  if (!opened) return fail(opened.error().describe());
  auto& [ui, settings, queue] = **opened;
  auto s = project::countStatistics(queue, settings.isSite());
  std::printf("queued: %lld\ndownloaded: %lld\ntimed-out: %lld\nfailed: %lld\nsize-refused: %lld\naborted: %lld\nbytes: %lld\n",
              static_cast<long long>(s.queued), static_cast<long long>(s.downloaded), static_cast<long long>(s.timedOut),
              static_cast<long long>(s.failed), static_cast<long long>(s.sizeRefused), static_cast<long long>(s.aborted),
              static_cast<long long>(s.bytes));
  return 0;
}

}  // namespace korvex::cli
