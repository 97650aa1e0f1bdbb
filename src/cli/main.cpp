// korvex-cli: the crawl engine without windows, for scripts, servers and tests.
#include <cstdio>
#include <cstring>
#include <string>

#include "cli/export_commands.h"

namespace {
void printUsage() {
  std::puts(
      "Usage: korvex-cli COMMAND [OPTIONS]\n"
      "\n"
      "Commands:\n"
      "  new-site URL -o FILE.kxp    create a site project\n"
      "  new-list -o FILE.kxp URL... create a known-links project\n"
      "  status FILE.kxp             print the statistics of a project\n"
      "  --help                      show this text");
  std::fputs(korvex::cli::exportCommandsUsage(), stdout);
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
    printUsage();
    return argc < 2 ? 2 : 0;
  }
  if (auto code = korvex::cli::runExportCommand(argc, argv)) return *code;
  std::fprintf(stderr, "korvex-cli: unknown command '%s' (see --help)\n", argv[1]);
  return 2;
}
