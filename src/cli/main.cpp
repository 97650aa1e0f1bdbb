// korvex-cli: the crawl engine without windows, for scripts, servers and tests.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "cli/setting_options.h"

#ifndef KORVEX_VERSION
// Builds that define no version print "unknown" for --version.
#define KORVEX_VERSION "unknown"
#endif

namespace {

using korvex::cli::Command;
using korvex::cli::kBothKinds;
using korvex::cli::kListProjects;
using korvex::cli::kSiteProjects;

// These output options are appended to both the run and the mirror details.
constexpr const char* kRunOutput =
    "  --quiet, -q           print errors and the summary only\n"
    "  --verbose, -v         print every document with its outcome, and the dispatcher tick's time\n";

// This is a std::string at namespace scope because of the concatenation. kCommands stores its
// c_str(), which stays valid because the string is defined earlier in this file and lives as long
// as the program.
const std::string kRunDetails = std::string(
    "Crawls the project until it completes, a limit of the program settings stops it, or\n"
    "Ctrl-C (SIGINT) or SIGTERM stops it; the crawl state is saved then and the next run\n"
    "resumes. On a terminal one progress line rewrites itself; in a log a line is written at\n"
    "most every 5 seconds. The summary at the end goes to stdout.\n\n"
    "  --fast                hand an entry to every idle stream at once, and fetch each new\n"
    "                        document with one request (GET, compressed bodies accepted)\n"
    "  --retry-failed        queue the failed and timed-out documents again\n"
    "  --insecure            accept https certificates that fail verification, for this run only\n"
    "  --scheduled           wait for the project's schedule (korvex-cli schedule)\n") + kRunOutput;

const std::string kMirrorDetails = std::string(
    "Creates a site project for URL in DIR (default: a folder named after the host, in the\n"
    "current folder) and runs it, in one command. A DIR that holds the project of an earlier\n"
    "mirror of the host resumes it (--force starts afresh). Defaults, each changeable by an\n"
    "option: no depth limit, every file type, 4 streams, fast dispatch with one request per\n"
    "document.\n\n"
    "  -o, --output DIR      the folder of the project and its mirror\n"
    "  --force               write a new project over an existing one\n") + kRunOutput;

constexpr const char* kNewSiteDetails =
    "Writes a site project (FILE.kxp and its crawl state) for the start address URL; the\n"
    "defaults are those of the new-site dialog (3 folder levels below the start, the usual\n"
    "file types, 4 streams, the start site only).\n\n"
    "  -o, --output FILE     the project file (\".kxp\" is added)\n"
    "  --emails [0|1]        collect e-mail addresses from the stored pages\n"
    "  --login NAME          user name for servers that ask for one\n"
    "  --password-stdin      read that user's password from the first line of stdin\n"
    "  --add-www             put \"www.\" in front of the host\n"
    "  --accept-bad-certificates 0|1  accept https certificates that fail verification\n"
    "  --force               overwrite an existing project file\n";

constexpr const char* kNewListDetails =
    "Writes a known-links project that downloads a fixed list of addresses.\n\n"
    "  -o, --output FILE     the project file (\".kxp\" is added)\n"
    "  --from-file LIST.txt  take the addresses from a text file, one a line\n"
    "  --template T --from A --to B [--step S] [--from2 A --to2 B [--step2 S] [--together]]\n"
    "                        generate the list: #1 takes the first counter's values, #2 the\n"
    "                        second's; a counter counts from A to B in steps of S (1..65535),\n"
    "                        or through letters when A and B are letters (a..z then A..Z);\n"
    "                        two counters nest (#2 inside #1) unless --together makes them\n"
    "                        advance side by side\n"
    "  --accept-bad-certificates 0|1  accept https certificates that fail verification\n"
    "  --login NAME          user name for servers that ask for one\n"
    "  --password-stdin      read that user's password from the first line of stdin\n"
    "  --force               overwrite an existing project file\n";

constexpr const char* kSetDetails =
    "Changes settings of an existing project: the project file is rewritten as the project\n"
    "options dialog rewrites it, every setting not named kept as it is. Addresses of\n"
    "--require join a recorded queue as waiting entries.\n";

// The table order is the order of --help, and lookup takes the first name that matches exactly.
// Entries without details or setting kinds print only the summary and usage in their help.
const Command kCommands[] = {
    {"mirror", "URL [-o DIR] [options]", "copy a web site into DIR: create a project and run it",
     korvex::cli::runMirror, kMirrorDetails.c_str(), kSiteProjects},
    {"new-site", "URL -o FILE.kxp [options]", "create a site project", korvex::cli::runNewSite, kNewSiteDetails,
     kSiteProjects},
    {"new-list", "-o FILE.kxp (--from-file LIST.txt | URL...) [options]", "create a known-links project",
     korvex::cli::runNewList, kNewListDetails, kListProjects},
    {"set", "FILE.kxp OPTIONS", "change settings of a project", korvex::cli::runSet, kSetDetails, kBothKinds},
    {"run", "FILE.kxp [--fast] [--retry-failed] [--insecure] [--scheduled] [--quiet|--verbose]",
     "download a project until it completes, a limit stops it, or Ctrl-C stops it", korvex::cli::runRun,
     kRunDetails.c_str()},
    {"status", "FILE.kxp", "print the statistics of a project", korvex::cli::runStatus},
    {"zip", "FILE.kxp [--force]", "pack the project's mirror into FILE.zip", korvex::cli::runZip},
    {"export", "FILE.kxp [--force]", "copy the start site with relative links into Export/ and pack it",
     korvex::cli::runExport},
    {"links", "FILE.kxp", "write every queued address into FILE.txt", korvex::cli::runLinks},
    {"chm", "PAGE [--timeout SECONDS]", "compile PAGE and its local links into FOLDER.chm", korvex::cli::runChm},
    {"schedule", "FILE.kxp --date YYYY-MM-DD --start HH:MM --stop HH:MM [--power-off]",
     "write the project's schedule (FILE.sch)", korvex::cli::runSchedule},
    {"localize", "FILE.kxp", "rewrite the links of every stored page to the mirror", korvex::cli::runLocalize},
    {"check", "FILE.kxp", "list the local links of the stored pages that name a missing file (FILE.check.txt)",
     korvex::cli::runCheck},
    {"recode", "FILE.kxp --from CODEPAGE --to CODEPAGE", "convert the stored pages to another code page",
     korvex::cli::runRecode},
    {"codepages", "", "list the code pages recode converts (number, name)", korvex::cli::runCodePages},
};

void printExitCodes(std::FILE* out) {
  std::fprintf(out, "\nExit codes:\n");
  // The code column is padded to nine characters, so "130, 143" lines up with the single codes.
  for (const auto& e : korvex::cli::kExitCodeMeanings) std::fprintf(out, "  %-9s %s\n", e.code, e.meaning);
}

void printUsage(std::FILE* out) {
  std::fprintf(out, "Usage: korvex-cli COMMAND [ARGUMENTS]\n\nCommands:\n");
  // Each command gets two lines: its name with the summary, then its usage under the summary with
  // the name column left blank.
  for (const auto& c : kCommands) std::fprintf(out, "  %-10s %s\n  %-10s   %s\n", c.name, c.summary, "", c.usage);
  std::fprintf(out, "\n  %-10s %s\n  %-10s %s\n", "--help", "show this text; COMMAND --help shows a command's",
               "--version", "show the program's version");
  printExitCodes(out);
  std::fprintf(out,
               "\nAddresses may be http:// or https://. A site project takes http://HOST and https://HOST\n"
               "for one site stored in one host folder; a document found under both schemes is\n"
               "downloaded once. https certificates are verified against the system's store, or\n"
               "against the PEM file named in korvex.ini, section [certificates], key \"ca file\".\n"
               "A document whose certificate fails is marked failed with the reason; the project\n"
               "setting [Accept bad certificates] or run --insecure accepts such certificates.\n");
}

void printCommandHelp(const Command& c) {
  std::printf("Usage: korvex-cli %s %s\n\n%s.\n", c.name, c.usage, c.summary);
  // The details block is printed only when the command has one.
  if (c.details[0] != '\0') std::printf("\n%s", c.details);
  // Setting options are listed only for commands that declare setting kinds: mirror, new-site,
  // new-list and set.
  if (c.settingKinds != 0)
    std::printf("\nProject settings:\n%s", korvex::cli::settingOptionsHelp(c.settingKinds).c_str());
  std::printf("  --help, -h            show this text\n");
  printExitCodes(stdout);
}

bool isHelp(const char* arg) { return std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0; }

}  // namespace

int main(int argc, char** argv) {
  // With no command at all, the usage text goes to stderr and the exit code is 2.
  if (argc < 2) {
    printUsage(stderr);
    return korvex::cli::kExitUsage;
  }
  // "--help", "-h" or the word "help" prints usage to stdout and exits 0.
  if (isHelp(argv[1]) || std::strcmp(argv[1], "help") == 0) {
    printUsage(stdout);
    return korvex::cli::kExitComplete;
  }
  if (std::strcmp(argv[1], "--version") == 0 || std::strcmp(argv[1], "-V") == 0) {
    std::printf("korvex-cli %s\n", KORVEX_VERSION);
    return korvex::cli::kExitComplete;
  }
  for (const auto& c : kCommands) {
    if (std::strcmp(argv[1], c.name) != 0) continue;
    // A --help or -h anywhere after the command shows that command's help instead of running it,
    // even where it would be an option's value.
    for (int i = 2; i < argc; ++i) {
      if (isHelp(argv[i])) {
        printCommandHelp(c);
        return korvex::cli::kExitComplete;
      }
    }
    // The command gets only the words after its name; argv[0] and the command word are dropped.
    return c.run(std::vector<std::string>(argv + 2, argv + argc));
  }
  // An unknown command is a usage error, exit code 2.
  std::fprintf(stderr, "korvex-cli: unknown command '%s' (see korvex-cli --help)\n", argv[1]);
  return korvex::cli::kExitUsage;
}
