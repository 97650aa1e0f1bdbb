// korvex-cli: the crawl engine without windows, for scripts, servers and tests.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cli/commands.h"

namespace {

using korvex::cli::Command;

const Command kCommands[] = {
    {"new-site",
     "URL -o FILE.kxp [--only-site 0|1] [--emails 0|1] [--login NAME] [--password-stdin] [--add-www] "
     "[--accept-bad-certificates 0|1] [--force]",
     "create a site project (URL http:// or https://; none given means http://)", korvex::cli::runNewSite},
    {"new-list",
     "-o FILE.kxp (--from-file LIST.txt | URL... | --template T --from A --to B [--step S]\n"
     "                 [--from2 A --to2 B [--step2 S] [--together]]) [--referer URL] [--login NAME]\n"
     "                 [--password-stdin] [--accept-bad-certificates 0|1] [--force]\n"
     "                 A template's #1 takes the first counter's values, #2 the second's; a counter\n"
     "                 counts from A to B in steps of S (1..65535), or through letters when A and B\n"
     "                 are letters (a..z then A..Z). Two counters nest (#2 inside #1) unless\n"
     "                 --together makes them advance side by side",
     "create a known-links project", korvex::cli::runNewList},
    {"run", "FILE.kxp [--retry-failed] [--fast] [--insecure] [--scheduled]",
     "download a project until it completes, a limit stops it, or Ctrl-C stops it; --insecure accepts "
     "https certificates that fail verification, for this run only",
     korvex::cli::runRun},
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

void printUsage(std::FILE* out) {
  std::fprintf(out, "Usage: korvex-cli COMMAND [ARGUMENTS]\n\nCommands:\n");
  for (const auto& c : kCommands) std::fprintf(out, "  %-10s %s\n  %-10s   %s\n", c.name, c.summary, "", c.usage);
  std::fprintf(out, "  %-10s %s\n", "--help", "show this text");
  std::fprintf(out,
               "\nAddresses may be http:// or https://. A site project takes http://HOST and https://HOST\n"
               "for one site stored in one host folder; a document found under both schemes is\n"
               "downloaded once. https certificates are verified against the system's store, or\n"
               "against the PEM file named in korvex.ini, section [certificates], key \"ca file\".\n"
               "A document whose certificate fails is marked failed with the reason; the project\n"
               "setting [Accept bad certificates] or run --insecure accepts such certificates.\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    printUsage(stderr);
    return 2;
  }
  if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0 || std::strcmp(argv[1], "help") == 0) {
    printUsage(stdout);
    return 0;
  }
  for (const auto& c : kCommands)
    if (std::strcmp(argv[1], c.name) == 0) return c.run(std::vector<std::string>(argv + 2, argv + argc));
  std::fprintf(stderr, "korvex-cli: unknown command '%s' (see korvex-cli --help)\n", argv[1]);
  return 2;
}
