// korvex-cli zip | export | links | chm | schedule. Questions the windows ask (replace an
// archive?) are answered by flags: without --force nothing that exists is replaced.
#include "cli/export_commands.h"

#include <clocale>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "common/file_io.h"
#include "common/text.h"
#include "crawl/url_queue.h"
#include "export/chm_archive.h"
#include "export/found_links.h"
#include "export/project_export.h"
#include "export/zip_mirror.h"
#include "project/crawl_state.h"
#include "project/project_file.h"
#include "scheduler/clock.h"
#include "scheduler/schedule_file.h"
#include "scheduler/scheduler.h"
#include "shell/core/program_paths.h"

namespace korvex::cli {
namespace {

constexpr const char* kUsage =
    "  zip FILE.kxp [--force]      pack the project's mirror into FILE.zip\n"
    "  export FILE.kxp [--force]   copy the start site with relative links into the\n"
    "                              export folder and pack it\n"
    "  links FILE.kxp              write every queued address into FILE.txt\n"
    "  chm PAGE [--timeout SEC]    compile PAGE and its local links into <folder>.chm\n"
    "  schedule FILE.kxp --date YYYY-MM-DD --start HH:MM --stop HH:MM [--power-off]\n"
    "                              write the project's schedule (FILE.sch)\n";

// The command's words after its name: one operand and named options.
struct Arguments {
  std::vector<std::string> operands;
  std::vector<std::pair<std::string, std::string>> options;  // name -> value ("" for flags)
  std::string error;

  bool flag(const std::string& name) const {
    for (const auto& [n, v] : options)
      if (n == name) return true;
    return false;
  }
  std::string value(const std::string& name) const {
    for (const auto& [n, v] : options)
      if (n == name) return v;
    return {};
  }
};

Arguments parse(int argc, char** argv, const std::vector<std::string>& flags, const std::vector<std::string>& valued) {
  Arguments args;
  for (int i = 2; i < argc; ++i) {
    std::string word = argv[i];
    auto is = [&](const std::vector<std::string>& names) {
      for (const auto& n : names)
        if (n == word) return true;
      return false;
    };
    if (is(flags)) {
      args.options.emplace_back(word, "");
    } else if (is(valued)) {
      if (i + 1 >= argc) {
        args.error = word + " needs a value";
        return args;
      }
      args.options.emplace_back(word, argv[++i]);
    } else if (word.size() > 1 && word[0] == '-') {
      args.error = "unknown option '" + word + "'";
      return args;
    } else {
      args.operands.push_back(word);
    }
  }
  return args;
}

int fail(const std::string& message) {
  std::fprintf(stderr, "korvex-cli: %s\n", message.c_str());
  return 1;
}

int usageError(const std::string& command, const std::string& message) {
  std::fprintf(stderr, "korvex-cli %s: %s (see --help)\n", command.c_str(), message.c_str());
  return 2;
}

shell::ProgramPaths programPaths(const char* argv0) {
  return shell::resolveProgramPaths(shell::currentExecutablePath(argv0));
}

// The project file operand, which must exist.
bool projectOperand(const std::string& command, const Arguments& args, std::string& project, int& code) {
  if (!args.error.empty()) {
    code = usageError(command, args.error);
    return false;
  }
  if (args.operands.size() != 1) {
    code = usageError(command, "give one project file");
    return false;
  }
  // Absolute, so that the project folder matches the "file://" links of its pages.
  std::error_code ec;
  project = std::filesystem::absolute(args.operands[0], ec).lexically_normal().string();
  if (ec || !fileExists(project)) {
    code = fail("no such project file: " + args.operands[0]);
    return false;
  }
  return true;
}

Result<std::vector<std::string>> downloadedAddresses(const std::string& project) {
  crawl::UrlQueue queue;
  Status read = project::ReadCrawlState(companionPath(project, "dat"), queue, {});
  if (!read) return read.error();
  return queue.onDiskList();
}

int zipCommand(int argc, char** argv) {
  Arguments args = parse(argc, argv, {"--force"}, {});
  std::string project;
  int code = 0;
  if (!projectOperand("zip", args, project, code)) return code;
  auto onDisk = downloadedAddresses(project);
  if (!onDisk) return fail(onDisk.error().describe());
  const bool force = args.flag("--force");
  auto outcome = exports::zipMirror(project, *onDisk, [force](const std::string&) { return force; });
  if (!outcome) return fail(outcome.error().describe());
  if (!outcome->made) return fail(outcome->archivePath + " exists; use --force to replace it");
  std::printf("Archive written: %s\n", outcome->archivePath.c_str());
  return 0;
}

// "|" + line 1 + "|" + line 2 ... of Data/parser.db.
Result<std::string> pageTypeList(const shell::ProgramPaths& paths) {
  auto data = readWholeFile(paths.dataDir + "/Data/parser.db");
  if (!data) return data.error();
  std::string list;
  for (const auto& line : splitLines(*data)) list += "|" + line;
  return list;
}

int exportCommand(int argc, char** argv) {
  Arguments args = parse(argc, argv, {"--force"}, {});
  std::string project;
  int code = 0;
  if (!projectOperand("export", args, project, code)) return code;
  auto start = project::ReadProjectKey(project, "Start URL", "url");
  if (!start) return fail(start.error().describe());
  if (!start->found()) return fail("not a site project (no start address): " + project);
  auto autoSub = project::ReadProjectKey(project, "Start URL", "Auto sub");
  if (!autoSub) return fail(autoSub.error().describe());

  const shell::ProgramPaths paths = programPaths(argv[0]);
  exports::ExportRequest request;
  request.projectFolder = parentFolder(project);
  request.startUrl = start->value;
  request.autoSub = autoSub->value != "0";
  request.exportRoot = paths.exportDir;
  auto types = pageTypeList(paths);
  if (!types) return fail(types.error().describe());
  request.pageTypeList = *types;
  auto onDisk = downloadedAddresses(project);
  if (!onDisk) return fail(onDisk.error().describe());
  request.onDisk = std::move(*onDisk);

  const std::string host = exports::startHostFolder(request.startUrl, request.autoSub);
  const std::string copy = paths.exportDir + "/" + host;
  if (!host.empty() && !args.flag("--force") && (folderExists(copy) || fileExists(copy + ".zip")))
    return fail("an export of " + host + " exists in " + paths.exportDir + "; use --force to replace it");

  auto outcome = exports::exportProject(request);
  if (!outcome) return fail(outcome.error().describe());
  if (!outcome->copyFailure.empty()) std::fprintf(stderr, "korvex-cli: copy incomplete: %s\n", outcome->copyFailure.c_str());
  std::printf("Export copy: %s\nArchive written: %s\n", outcome->copyFolder.c_str(), outcome->archivePath.c_str());
  return 0;
}

int linksCommand(int argc, char** argv) {
  Arguments args = parse(argc, argv, {}, {});
  std::string project;
  int code = 0;
  if (!projectOperand("links", args, project, code)) return code;
  auto written = exports::exportFoundLinks(project);
  if (!written) return fail(written.error().describe());
  std::printf("Found links written: %s\n", written->c_str());
  return 0;
}

int chmCommand(int argc, char** argv) {
  Arguments args = parse(argc, argv, {}, {"--timeout"});
  if (!args.error.empty()) return usageError("chm", args.error);
  if (args.operands.size() != 1) return usageError("chm", "give one page");
  exports::ChmRequest request;
  request.pagePath = args.operands[0];
  request.compilerPath = programPaths(argv[0]).dataDir + "/hhc";
  if (args.flag("--timeout")) {
    auto seconds = parseDecimal(args.value("--timeout"));
    if (!seconds || *seconds <= 0 || *seconds > 24 * 3600) return usageError("chm", "--timeout takes 1 to 86400 seconds");
    request.timeout = std::chrono::seconds(*seconds);
  }
  auto outcome = exports::makeChmArchive(request);
  if (!outcome) {
    if (outcome.error().code == ErrorCode::NotFound && outcome.error().subject == request.compilerPath)
      return fail("the CHM compiler is missing: install the package fp-utils (chmcmd) (" + outcome.error().describe() + ")");
    return fail(outcome.error().describe());
  }
  if (!outcome->made) return fail("no archive was made in " + outcome->pageFolder + ": " + outcome->failure);
  std::printf("Archive written: %s\n", outcome->archivePath.c_str());
  return 0;
}

// A calendar date YYYY-MM-DD that exists.
bool parseIsoDate(const std::string& text, scheduler::LocalTime& date) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  auto year = parseDecimal(text.substr(0, 4));
  auto month = parseDecimal(text.substr(5, 2));
  auto day = parseDecimal(text.substr(8, 2));
  if (!year || !month || !day || text[0] == '+' || text[5] == '+' || text[8] == '+') return false;
  std::tm tm{};
  tm.tm_year = static_cast<int>(*year) - 1900;
  tm.tm_mon = static_cast<int>(*month) - 1;
  tm.tm_mday = static_cast<int>(*day);
  tm.tm_hour = 12;
  tm.tm_isdst = -1;
  if (std::mktime(&tm) == static_cast<std::time_t>(-1)) return false;
  if (tm.tm_year != *year - 1900 || tm.tm_mon != *month - 1 || tm.tm_mday != *day) return false;
  date = scheduler::LocalTime{static_cast<int>(*year), static_cast<int>(*month), static_cast<int>(*day), 0, 0, 0};
  return true;
}

int scheduleCommand(int argc, char** argv) {
  Arguments args = parse(argc, argv, {"--power-off"}, {"--date", "--start", "--stop"});
  std::string project;
  int code = 0;
  if (!projectOperand("schedule", args, project, code)) return code;
  for (const char* needed : {"--date", "--start", "--stop"})
    if (!args.flag(needed)) return usageError("schedule", std::string(needed) + " is required");
  scheduler::LocalTime date;
  if (!parseIsoDate(args.value("--date"), date)) return usageError("schedule", "--date takes a date YYYY-MM-DD");

  // The short date text is the locale's, as the desktop program shows and compares it.
  std::setlocale(LC_TIME, "");
  scheduler::ScheduleEntry entry{scheduler::formatShortDate(date), args.value("--start"), args.value("--stop"),
                                 args.flag("--power-off")};
  // Times are stored as typed, as the scheduler dialog stores them; say when they cannot work.
  if (scheduler::minutesOfDay(entry.startTime) < 0 || entry.startTime.size() != 5)
    std::fprintf(stderr, "korvex-cli: warning: a start time other than HH:MM never starts the project\n");
  if (scheduler::minutesOfDay(entry.stopTime) < 0)
    std::fprintf(stderr, "korvex-cli: warning: a stop time other than HH:MM never stops the project\n");
  const std::string path = scheduler::scheduleFilePath(project);
  Status written = scheduler::writeScheduleFile(path, entry);
  if (!written) return fail(written.error().describe());
  std::printf("Schedule written: %s (start %s %s, stop %s%s)\n", path.c_str(), entry.startDate.c_str(),
              entry.startTime.c_str(), entry.stopTime.c_str(), entry.powerOff ? ", then power off" : "");
  return 0;
}

}  // namespace

std::optional<int> runExportCommand(int argc, char** argv) {
  if (argc < 2) return std::nullopt;
  const std::string command = argv[1];
  if (command == "zip") return zipCommand(argc, argv);
  if (command == "export") return exportCommand(argc, argv);
  if (command == "links") return linksCommand(argc, argv);
  if (command == "chm") return chmCommand(argc, argv);
  if (command == "schedule") return scheduleCommand(argc, argv);
  return std::nullopt;
}

const char* exportCommandsUsage() { return kUsage; }

}  // namespace korvex::cli
