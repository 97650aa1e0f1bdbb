// korvex-cli new-site, new-list and status: creating projects as the creating dialogs
// would write them when confirmed, and printing a project's statistics.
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
#include "common/language_texts.h"
#include "common/system_info.h"
#include "common/text.h"
#include "project/project_statistics.h"
#include "project/project_writer.h"
#include "project/start_address.h"
#include "project/url_generator.h"

namespace korvex::cli {
namespace {

// Reads one line from standard input and drops a trailing carriage return, so a CRLF line ending
// does not become part of the password. Empty input yields an empty password.
std::string readPasswordLine() {
  std::string line;
  std::getline(std::cin, line);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

// Makes the project's folder and refuses to overwrite an existing file unless forced.
Result<std::string> prepareProjectPath(const std::string& given, bool force) {
  // The path is made absolute and normalised before the project extension is applied. For example,
  // "a/../p" becomes "<cwd>/p" with the extension added.
  std::string path = project::withProjectExtension(std::filesystem::absolute(given).lexically_normal().string());
  // With force set, an existing file is left in place for the creator to overwrite. Without it,
  // the command refuses before any folder is created.
  if (fileExists(path) && !force)
    return makeError(ErrorCode::Refused, "the project file exists (use --force to overwrite it)", path);
  std::error_code ec;
  // Creating a folder that already exists is not an error. The error_code overload reports
  // failures instead of throwing.
  std::filesystem::create_directories(parentFolder(path), ec);
  if (ec) return makeError(ErrorCode::Io, "cannot create the project folder (" + ec.message() + ")", parentFolder(path));
  return path;
}

// A counter's bound: a single letter of a..z, A..Z (a letter counter), or a whole number
// 0..65535 (0 counts as 1).
struct CounterBound {
  bool letter = false;
  int value = 0;  // the letter's index or the number
};

// A single character found in kCounterLetters becomes a letter bound, with its position in that
// string as the value. Anything else must parse as a decimal, so "70000" or "-1" fails with a
// Conversion error.
Result<CounterBound> parseCounterBound(const std::string& text, const char* option) {
  if (text.size() == 1 && project::kCounterLetters.find(text[0]) != std::string_view::npos)
    return CounterBound{true, static_cast<int>(project::kCounterLetters.find(text[0]))};
  auto number = parseDecimal(text);
  if (!number || *number < 0 || *number > 65535)
    return makeError(ErrorCode::Conversion, std::string(option) + " takes a whole number 0..65535 or a letter", text);
  return CounterBound{false, static_cast<int>(*number)};
}

// Both bounds are required and must be of the same kind. For example, "--from a --to 9" is
// refused, while "--from 1 --to 10 --step 2" gives start 1, end 10 and step 2.
Result<project::UrlCounter> parseCounter(const std::optional<std::string>& from, const std::optional<std::string>& to,
                                         const std::optional<std::string>& step, const char* fromName,
                                         const char* toName, const char* stepName) {
  if (!from || !to) return makeError(ErrorCode::Refused, std::string(fromName) + " and " + toName + " go together");
  auto start = parseCounterBound(*from, fromName);
  if (!start) return start.error();
  auto end = parseCounterBound(*to, toName);
  if (!end) return end.error();
  if (start->letter != end->letter)
    return makeError(ErrorCode::Refused, std::string(fromName) + " and " + toName + " are both letters or both numbers");
  project::UrlCounter counter;
  counter.letters = start->letter;
  if (counter.letters) {
    // A step is refused for letter counters instead of being ignored.
    if (step) return makeError(ErrorCode::Refused, std::string(stepName) + " is for number counters");
    counter.startLetter = start->value;
    counter.endLetter = end->value;
    return counter;
  }
  // These casts keep the value because parseCounterBound already limited numbers to 0..65535.
  counter.start = static_cast<std::uint16_t>(start->value);
  counter.end = static_cast<std::uint16_t>(end->value);
  // Without --step, the step keeps UrlCounter's default. A letter given as the step is rejected
  // with the number-only message.
  if (step) {
    auto by = parseCounterBound(*step, stepName);
    if (!by || by->letter) return makeError(ErrorCode::Conversion, std::string(stepName) + " takes a whole number 0..65535", *step);
    counter.step = static_cast<std::uint16_t>(by->value);
  }
  return counter;
}

// An absent option yields the fallback, and only the exact strings "0" and "1" are accepted. For
// example, "yes" is refused.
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
  // With no '/' after the host, find returns npos, and substr then takes the rest of the url.
  std::string host = url.substr(hostBegin, url.find('/', hostBegin) - hostBegin);
  if (const auto at = host.rfind('@'); at != std::string::npos) host.erase(0, at + 1);  // never a log-in
  for (char& ch : host)
    if (ch == ':') ch = '_';
  // An empty host, or one that would name the current or parent folder, returns empty so that the
  // caller can refuse the address.
  if (host.empty() || host == "." || host == "..") return {};
  return host;
}


// The options new-site and mirror share besides the setting options.
struct SiteCreation {
  std::optional<std::string> output;
  // These Result fields keep a parse error until the caller checks it, so every option can be
  // taken first.
  Result<bool> emails = false;
  std::optional<std::string> login;
  bool passwordFromStdin = false;
  bool addWww = false;
  bool force = false;
  Result<bool> badCertificates = false;  // [Accept bad certificates]
  Result<SettingChanges> changes = SettingChanges{};
};

// All options are taken here, before positional() is called, so that option values are not
// mistaken for the URL.
SiteCreation takeSiteCreation(Arguments& a) {
  SiteCreation c;
  c.output = a.take("--output", "-o");
  c.emails = parseFlag(a.take("--emails"), false, "--emails");
  c.login = a.take("--login");
  c.passwordFromStdin = a.takeFlag("--password-stdin");
  c.addWww = a.takeFlag("--add-www");
  c.force = a.takeFlag("--force");
  c.badCertificates = parseFlag(a.take("--accept-bad-certificates"), false, "--accept-bad-certificates");
  c.changes = takeSettingChanges(a);
  return c;
}

// Writes a new site project at `path` from the typed address and applies the setting
// changes through the options rewrite. Returns the exit code (0 on success).
int createSite(CliSession& session, const std::string& path, std::string address, const SiteCreation& c) {
  // The creating dialog asks whether to add "www."; without --add-www the answer is No.
  if (c.addWww && toLowerAscii(address).find("www.") == std::string::npos) address = project::withWwwPrefix(address);
  if (address.find(' ') != std::string::npos) return usageError(session.text()(texts::kTheStartAddressMustNotContain));
  // checkKind is called with true for site projects here, while new-list passes false.
  if (auto s = checkKind(*c.changes, true); !s) return usageError(s.error().describe());

  project::SiteProjectRequest request;
  request.path = path;
  request.typedAddress = address;
  // When the only-site setting is not given, the project is restricted to the site.
  request.onlyFromSite = c.changes->onlySite.value_or(true);
  request.findEmails = *c.emails;
  request.acceptBadCertificates = *c.badCertificates;
  request.login = c.login.value_or("");
  // The password is read only with --password-stdin. A --login without it leaves the request's
  // password at its default.
  if (c.passwordFromStdin) request.password = readPasswordLine();
  // The project info holds today's short date, the login user name and an empty third field.
  request.info = {todayShortDate(), loginUserName(), ""};
  project::ProjectSettings settings;
  if (auto s = project::createSiteProject(request, session.protector(), settings); !s)
    return fail(s.error().describe(), kExitWriteError);
  // Setting changes are applied by rewriting the just-written project file, and only if at least
  // one change was given. An Io failure maps to the write-error code and anything else to the
  // usage code.
  if (c.changes->any()) {
    if (auto s = changeProjectSettings(path, *c.changes, session.protector()); !s)
      return fail(s.error().describe(), s.error().code == ErrorCode::Io ? kExitWriteError : kExitUsage);
  }
  return kExitComplete;
}

// The options of new-list besides the setting options.
struct ListCreation {
  std::optional<std::string> output;
  std::optional<std::string> fromFile;
  std::optional<std::string> login;
  std::optional<std::string> templateText;
  std::optional<std::string> from, to, step;     // the template's first counter
  std::optional<std::string> from2, to2, step2;  // its second counter
  // This flag is only valid together with a second counter, as templateAddresses enforces.
  bool together = false;                         // the two counters side by side, not nested
  bool passwordFromStdin = false;
  Result<bool> badCertificates = false;  // [Accept bad certificates]
  bool force = false;
  Result<SettingChanges> changes = SettingChanges{};
};

ListCreation takeListCreation(Arguments& a) {
  ListCreation c;
  c.output = a.take("--output", "-o");
  c.fromFile = a.take("--from-file");
  c.login = a.take("--login");
  c.templateText = a.take("--template");
  c.from = a.take("--from");
  c.to = a.take("--to");
  c.step = a.take("--step");
  c.from2 = a.take("--from2");
  c.to2 = a.take("--to2");
  c.step2 = a.take("--step2");
  c.together = a.takeFlag("--together");
  c.passwordFromStdin = a.takeFlag("--password-stdin");
  c.badCertificates = parseFlag(a.take("--accept-bad-certificates"), false, "--accept-bad-certificates");
  c.force = a.takeFlag("--force");
  c.changes = takeSettingChanges(a);
  return c;
}

// The addresses the template makes with its one or two counters.
Result<std::vector<std::string>> templateAddresses(const ListCreation& c) {
  // The first counter is always required once a template is given.
  auto first = parseCounter(c.from, c.to, c.step, "--from", "--to", "--step");
  if (!first) return first.error();
  project::UrlCounter second;
  project::CounterMode mode = project::CounterMode::One;
  // Any one of the second counter's options triggers a full parse. A lone --from2 is therefore
  // refused, because its bounds go together.
  if (c.from2 || c.to2 || c.step2) {
    auto parsed = parseCounter(c.from2, c.to2, c.step2, "--from2", "--to2", "--step2");
    if (!parsed) return parsed.error();
    second = *parsed;
    mode = c.together ? project::CounterMode::SideBySide : project::CounterMode::Nested;
  } else if (c.together) {
    return makeError(ErrorCode::Refused, "--together needs a second counter (--from2, --to2)");
  }
  auto generated = project::generateAddresses(*c.templateText, mode, *first, second);
  // Only a missing first placeholder is turned into an error; any other problem value is not
  // checked, and the generated lines are returned.
  if (generated.problem == project::GeneratorProblem::NoFirstPlaceholder)
    return makeError(ErrorCode::Refused, "the template has no counter #1");
  return std::move(generated.lines);
}

// The list's addresses: those typed or the template's, then those of an imported file.
Result<std::vector<std::string>> listAddresses(const ListCreation& c, std::vector<std::string> addresses) {
  // Template output replaces the typed addresses. runNewList allows only one source, so at that
  // point there are none.
  if (c.templateText) {
    auto generated = templateAddresses(c);
    if (!generated) return generated.error();
    addresses = std::move(*generated);
  } else if (c.from || c.to || c.step || c.from2 || c.to2 || c.step2 || c.together) {
    return makeError(ErrorCode::Refused, "--from, --to, --step and the second counter's options go with --template");
  }
  if (c.fromFile) {
    auto content = readWholeFile(*c.fromFile);
    if (!content) return content.error();
    // Importing takes every non-empty line, in file order.
    for (auto& line : splitLines(*content))
      if (!line.empty()) addresses.push_back(line);
  }
  return addresses;
}

// Writes a new known-links project at `path` and applies the setting changes through the
// options rewrite. Returns the exit code (0 on success).
int createList(CliSession& session, const std::string& path, std::vector<std::string> addresses,
               const ListCreation& c) {
  // This is a copy because the referrer is moved out of it before the options rewrite.
  SettingChanges changes = *c.changes;
  project::KnownLinksProjectRequest request;
  request.path = path;
  request.addresses = std::move(addresses);
  // The creator writes the referrer itself: the list's file is then the one the dialog writes.
  request.referer = changes.referer.value_or("");
  // Resetting the referrer keeps the rewrite from writing it a second time. If it was the only
  // change, any() becomes false and no rewrite happens.
  changes.referer.reset();
  request.acceptBadCertificates = *c.badCertificates;
  request.login = c.login.value_or("");
  if (c.passwordFromStdin) request.password = readPasswordLine();
  request.info = {todayShortDate(), loginUserName(), ""};
  project::ProjectSettings settings;
  if (auto s = project::createKnownLinksProject(request, session.protector(), settings); !s)
    return fail(s.error().describe(), kExitWriteError);
  if (changes.any()) {
    // Unlike createSite, every failure of this rewrite maps to the write-error exit code.
    if (auto s = changeProjectSettings(path, changes, session.protector()); !s)
      return fail(s.error().describe(), kExitWriteError);
  }
  return kExitComplete;
}

}  // namespace

int runNewSite(std::vector<std::string> args) {
  Arguments a(std::move(args));
  SiteCreation creation = takeSiteCreation(a);
  auto rest = a.positional();
  if (!rest) return usageError(rest.error().describe());
  // The option errors are reported in a fixed order (settings, emails, certificates) before the
  // usage check.
  if (!creation.changes) return usageError(creation.changes.error().describe());
  if (!creation.emails) return usageError(creation.emails.error().describe());
  if (!creation.badCertificates) return usageError(creation.badCertificates.error().describe());
  // new-site requires -o, unlike mirror, which derives its folder from the address.
  if (rest->size() != 1 || !creation.output) return usageError("usage: korvex-cli new-site URL -o FILE.kxp [options]");

  CliSession session;
  auto path = prepareProjectPath(*creation.output, creation.force);
  // An Io failure means the folder could not be made. Any other failure, such as the existing-file
  // refusal, maps to project-unusable.
  if (!path) return fail(path.error().describe(), path.error().code == ErrorCode::Io ? kExitWriteError : kExitProjectUnusable);
  if (int code = createSite(session, *path, (*rest)[0], creation); code != kExitComplete) return code;
  // The absolute project path is printed on success so that scripts can capture it.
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
  // Depth and types are filled in only when the options left them unset.
  if (!changes.depth) changes.depth = 0;
  if (!changes.types && !changes.allTypes) changes.allTypes = true;
  // The kind check runs after the defaults are filled in, so it also sees the defaulted depth and
  // types.
  if (auto s = checkKind(changes, true); !s) return usageError(s.error().describe());

  const std::string address = (*rest)[0];
  const std::string folder = creation.output ? *creation.output : mirrorFolderName(address);
  if (folder.empty()) return usageError("the address names no host: " + address);
  // The project file is always named after the host inside that folder. In the example above it is
  // "site.test/site.test.kxp", made absolute.
  const std::string path = std::filesystem::absolute(folder + "/" + mirrorFolderName(address) + ".kxp")
                               .lexically_normal()
                               .string();
  CliSession session;
  // Without --force, an existing project only has its settings rewritten before the run continues.
  if (fileExists(path) && !creation.force) {
    // The folder holds this site's project from an earlier run: it resumes.
    if (auto s = changeProjectSettings(path, changes, session.protector()); !s)
      return fail(s.error().describe(), s.error().code == ErrorCode::Io ? kExitWriteError : kExitProjectUnusable);
  } else {
    // force is passed as true here because the overwrite decision was already made above. Only
    // folder-creation errors can come back.
    auto prepared = prepareProjectPath(path, true);
    if (!prepared) return fail(prepared.error().describe(), kExitWriteError);
    if (int code = createSite(session, path, address, creation); code != kExitComplete) return code;
  }
  RunOptions options;
  // The run's exit code is runProject's own.
  options.fast = true;
  options.verbosity = *verbosity;
  return runProject(path, options);
}

int runNewList(std::vector<std::string> args) {
  Arguments a(std::move(args));
  ListCreation creation = takeListCreation(a);
  auto rest = a.positional();
  if (!rest) return usageError(rest.error().describe());
  if (!creation.changes) return usageError(creation.changes.error().describe());
  if (!creation.badCertificates) return usageError(creation.badCertificates.error().describe());
  if (auto s = checkKind(*creation.changes, false); !s) return usageError(s.error().describe());
  // Exactly one address source is allowed: a file, typed URLs or a template. For example, typed
  // URLs together with --from-file gives 2 sources and prints usage.
  const int sources = (creation.fromFile ? 1 : 0) + (rest->empty() ? 0 : 1) + (creation.templateText ? 1 : 0);
  if (!creation.output || sources != 1)
    return usageError("usage: korvex-cli new-list -o FILE.kxp (--from-file LIST.txt | URL... | --template T --from A --to B)");

  auto addresses = listAddresses(creation, *rest);
  if (!addresses) return fail(addresses.error().describe());
  // An imported file with only empty lines also ends up here.
  if (addresses->empty()) return usageError("the address list is empty");
  // The capacity check runs after the template and file lines are combined.
  if (addresses->size() > project::kStartListCapacity)
    return usageError("the address list holds more than " + std::to_string(project::kStartListCapacity) +
                      " addresses");

  CliSession session;
  auto path = prepareProjectPath(*creation.output, creation.force);
  if (!path) return fail(path.error().describe(), path.error().code == ErrorCode::Io ? kExitWriteError : kExitProjectUnusable);
  if (int code = createList(session, *path, std::move(*addresses), creation); code != kExitComplete) return code;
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
  // A set command with no setting options is refused instead of rewriting the file unchanged.
  if (!changes->any()) return usageError("nothing to change: name at least one setting (see korvex-cli set --help)");
  const std::string& path = (*rest)[0];
  if (!fileExists(path)) return fail("No such project file: " + path, kExitProjectUnusable);
  CliSession session;
  if (auto s = changeProjectSettings(path, *changes, session.protector()); !s) {
    const ErrorCode code = s.error().code;
    // A Refused error counts as a usage mistake and an Io error as a write error. Any other error
    // means the project could not be used.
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
  // Open failures map to the project-unusable code, while the mirror commands use fail's default
  // code.
  if (!opened) return fail(opened.error().describe(), kExitProjectUnusable);
  auto& [ui, settings, queue] = **opened;
  // Whether the project is a site is passed to countStatistics, and each count is widened to long
  // long for printing.
  auto s = project::countStatistics(queue, settings.isSite());
  std::printf("queued: %lld\ndownloaded: %lld\ntimed-out: %lld\nfailed: %lld\nsize-refused: %lld\naborted: %lld\nbytes: %lld\n",
              static_cast<long long>(s.queued), static_cast<long long>(s.downloaded), static_cast<long long>(s.timedOut),
              static_cast<long long>(s.failed), static_cast<long long>(s.sizeRefused), static_cast<long long>(s.aborted),
              static_cast<long long>(s.bytes));
  return 0;
}

}  // namespace korvex::cli
