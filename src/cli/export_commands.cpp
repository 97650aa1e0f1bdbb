// korvex-cli zip | export | links | chm | schedule. Questions the windows ask (replace an
// archive? copy the project?) are answered by flags: without --force nothing that
// exists is replaced.
#include <clocale>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/cli_session.h"
#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "cli/stop_on_signal.h"
#include "common/file_io.h"
#include "common/language_texts.h"
#include "common/text.h"
#include "export/chm_archive.h"
#include "export/found_links.h"
#include "export/project_export.h"
#include "export/zip_mirror.h"
#include "scheduler/clock.h"
#include "scheduler/schedule_file.h"
#include "scheduler/scheduler.h"

namespace korvex::cli {
namespace {

// Absolute, so that the project folder matches the "file://" links of its pages.
std::string absolutePath(const std::string& path) {
  // The error_code overload does not throw. On failure the path is returned as given.
  std::error_code ec;
  // lexically_normal drops "." and "..": under /home/u, "./a/../p.kxp" becomes "/home/u/p.kxp".
  auto absolute = std::filesystem::absolute(path, ec).lexically_normal();
  return ec ? path : absolute.string();
}

// The one positional argument of a command, or an error.
Result<std::string> onlyOperand(Arguments& a, const char* usage) {
  auto rest = a.positional();
  if (!rest) return rest.error();
  // Zero operands or more than one give the command's usage line as the error.
  if (rest->size() != 1) return makeError(ErrorCode::Refused, std::string("usage: korvex-cli ") + usage);
  return (*rest)[0];
}


// A calendar date YYYY-MM-DD that exists.
bool parseIsoDate(const std::string& text, scheduler::LocalTime& date) {
  // The shape and digits are checked first, so the stoi calls below cannot throw.
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  for (std::size_t i : {0u, 1u, 2u, 3u, 5u, 6u, 8u, 9u})
    if (text[i] < '0' || text[i] > '9') return false;
  const int year = std::stoi(text.substr(0, 4));
  const int month = std::stoi(text.substr(5, 2));
  const int day = std::stoi(text.substr(8, 2));
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  // The time is set to noon and tm_isdst to -1, so a daylight-saving change at midnight cannot
  // move the normalised day.
  tm.tm_hour = 12;
  tm.tm_isdst = -1;
  if (std::mktime(&tm) == static_cast<std::time_t>(-1)) return false;
  // mktime normalises out-of-range fields; for example, 2023-02-30 becomes March 2 and month 13
  // rolls into the next year. Comparing the fields back rejects such dates.
  if (tm.tm_year != year - 1900 || tm.tm_mon != month - 1 || tm.tm_mday != day) return false;
  date = scheduler::LocalTime{year, month, day, 0, 0, 0};
  return true;
}

// Work ended by SIGINT or SIGTERM exits as a stopped run does: 128 + the signal.
int failOrStopped(const Error& error, const StopOnSignal& signals) {
  // Cancelled exits as a stop only when a signal was actually caught: SIGINT (2) gives 130.
  // Otherwise the exit code is 1.
  if (error.code == ErrorCode::Cancelled && signals.signalNumber() != 0)
    return fail(error.describe(), kExitSignalBase + signals.signalNumber());
  return fail(error.describe());
}

}  // namespace

int runZip(std::vector<std::string> args) {
  Arguments a(std::move(args));
  // Flags and options are taken before onlyOperand, because positional refuses any option word
  // that is still left.
  const bool force = a.takeFlag("--force");
  auto operand = onlyOperand(a, "zip FILE.kxp [--force]");
  if (!operand) return usageError(operand.error().describe());
  CliSession session;
  auto opened = session.openForCommand(absolutePath(*operand));
  if (!opened) return fail(opened.error().describe());
  // These bindings refer into the CommandProject, which `opened` keeps alive until the command
  // returns.
  auto& [ui, settings, queue] = **opened;
  const TextLookup text = session.text();

  StopOnSignal signals;
  auto outcome = exports::zipMirror(
      settings.projectPath, queue.onDiskList(), [force](const std::string&) { return force; }, {}, signals.check());
  if (!outcome) return failOrStopped(outcome.error(), signals);
  // made is false when an existing archive was kept. The replace question is printed as the error,
  // with exit code 1.
  if (!outcome->made)
    return fail(exports::zipReplaceQuestion(text, outcome->projectFolder) + " (--force replaces it)");
  std::printf("%s %s\n", text(texts::kTheZIPArchiveHasBeenCreated).c_str(), outcome->projectFolder.c_str());
  return 0;
}

int runExport(std::vector<std::string> args) {
  Arguments a(std::move(args));
  const bool force = a.takeFlag("--force");
  auto operand = onlyOperand(a, "export FILE.kxp [--force]");
  if (!operand) return usageError(operand.error().describe());
  CliSession session;
  auto opened = session.openForCommand(absolutePath(*operand));
  if (!opened) return fail(opened.error().describe());
  auto& [ui, settings, queue] = **opened;
  // A known-links project is refused before any folder is checked or written.
  if (!settings.isSite()) return fail("only a site project has a start site to export: " + settings.projectPath);

  exports::ExportRequest request;
  request.projectFolder = settings.projectFolder;
  request.startUrl = settings.startUrl;
  request.autoSub = settings.autoSub;
  request.onDisk = queue.onDiskList();
  request.exportRoot = session.paths().exportDir;
  auto types = session.pageTypes();
  if (!types) return fail(types.error().describe());
  request.pageTypeList = *types;

  // The export replaces an earlier copy and archive of the same site: only when asked.
  const std::string host = exports::startHostFolder(request.startUrl, request.autoSub);
  const std::string copy = request.exportRoot + "/" + host;
  // An empty host skips the check. Otherwise either an earlier copy folder or its .zip blocks the
  // export unless --force is given.
  if (!host.empty() && !force && (folderExists(copy) || fileExists(copy + ".zip")))
    return fail("an export of " + host + " exists in " + request.exportRoot + " (--force replaces it)");

  const TextLookup text = session.text();
  std::printf("%s\n", text(texts::kExportingTheProject).c_str());
  StopOnSignal signals;
  request.stop = signals.check();
  auto outcome = exports::exportProject(request);
  if (!outcome) return failOrStopped(outcome.error(), signals);
  // A copy failure is only reported, and the command still prints both paths and exits 0.
  if (!outcome->copyFailure.empty()) std::fprintf(stderr, "korvex-cli: Some error occurs! %s\n", outcome->copyFailure.c_str());
  std::printf("%s\n%s\n", outcome->copyFolder.c_str(), outcome->archivePath.c_str());
  return 0;
}

int runLinks(std::vector<std::string> args) {
  Arguments a(std::move(args));
  auto operand = onlyOperand(a, "links FILE.kxp");
  if (!operand) return usageError(operand.error().describe());
  auto written = exports::exportFoundLinks(*operand);
  if (!written) return fail(written.error().describe());
  CliSession session;
  std::printf("%s %s\n", session.text()(texts::kTheListOfFoundLinksHas).c_str(), written->c_str());
  return 0;
}

int runChm(std::vector<std::string> args) {
  Arguments a(std::move(args));
  auto timeout = a.take("--timeout");
  auto operand = onlyOperand(a, "chm PAGE [--timeout SECONDS]");
  if (!operand) return usageError(operand.error().describe());
  CliSession session;
  const TextLookup text = session.text();
  exports::ChmRequest request;
  request.pagePath = *operand;
  request.compilerPath = session.paths().dataDir + "/hhc";
  if (timeout) {
    auto seconds = parseDecimal(*timeout);
    // The timeout must be a number from 1 to 86400 seconds; anything else fails with exit code 1,
    // not as a usage error.
    if (!seconds || *seconds <= 0 || *seconds > 24 * 3600) return fail("--timeout takes 1 to 86400 seconds");
    request.timeout = std::chrono::seconds(*seconds);
  }
  std::printf("%s\n", text(texts::kBuildingTheCHMArchivePleaseWait).c_str());
  StopOnSignal signals;
  request.stop = signals.check();
  auto outcome = exports::makeChmArchive(request);
  // Cancelled is handled before NotFound so that a stop by signal gets exit code 128 plus the
  // signal.
  if (!outcome && outcome.error().code == ErrorCode::Cancelled) return failOrStopped(outcome.error(), signals);
  if (!outcome) {
    if (outcome.error().code == ErrorCode::NotFound)
      return fail(text(texts::kTheHelpCompilerWasNotFound) + " (the package fp-utils provides chmcmd; " +
                  outcome.error().describe() + ")");
    return fail(outcome.error().describe());
  }
  if (!outcome->made) return fail("no CHM archive was made in " + outcome->pageFolder + ": " + outcome->failure);
  std::printf("%s%s\n%s\n", text(texts::kTheCHMArchiveHasBeenCreated).c_str(), outcome->pageFolder.c_str(),
              outcome->archivePath.c_str());
  return 0;
}

int runSchedule(std::vector<std::string> args) {
  Arguments a(std::move(args));
  const bool powerOff = a.takeFlag("--power-off");
  auto date = a.take("--date");
  auto start = a.take("--start");
  auto stop = a.take("--stop");
  const char* usage = "schedule FILE.kxp --date YYYY-MM-DD --start HH:MM --stop HH:MM [--power-off]";
  auto operand = onlyOperand(a, usage);
  if (!operand) return usageError(operand.error().describe());
  // A missing --date, --start or --stop is a usage error (exit 2). A malformed date below fails
  // with exit 1.
  if (!date || !start || !stop) return usageError(std::string("usage: korvex-cli ") + usage);
  const std::string project = absolutePath(*operand);
  if (!fileExists(project)) return fail("No such project file: " + project);
  scheduler::LocalTime day;
  if (!parseIsoDate(*date, day)) return fail("--date takes a date YYYY-MM-DD: " + *date);

  // The short date text is the locale's, as the desktop program shows and compares it.
  std::setlocale(LC_TIME, "");
  scheduler::ScheduleEntry entry{scheduler::formatShortDate(day), *start, *stop, powerOff};
  // Times are stored as typed, as the scheduler dialog stores them; say when they cannot work.
  if (scheduler::minutesOfDay(entry.startTime) < 0 || entry.startTime.size() != 5)
    std::fprintf(stderr, "korvex-cli: warning: a start time other than HH:MM never starts the project\n");
  if (scheduler::minutesOfDay(entry.stopTime) < 0)
    std::fprintf(stderr, "korvex-cli: warning: a stop time other than HH:MM never stops the project\n");
  // The schedule file's path is derived from the absolute project path.
  const std::string path = scheduler::scheduleFilePath(project);
  Status written = scheduler::writeScheduleFile(path, entry);
  if (!written) return fail(written.error().describe());
  std::printf("%s: %s %s - %s%s\n", path.c_str(), entry.startDate.c_str(), entry.startTime.c_str(),
              entry.stopTime.c_str(), entry.powerOff ? ", power off" : "");
  return 0;
}

}  // namespace korvex::cli
