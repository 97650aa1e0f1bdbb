// The commands of korvex-cli. Each lives in a file of its own and is listed in main.cpp.
#pragma once

#include <string>
#include <vector>

namespace korvex::cli {

struct Command {
  const char* name;
  const char* usage;    // one line: arguments and options
  const char* summary;  // one line: what it does
  int (*run)(std::vector<std::string> args);
  const char* details = "";   // its --help: what it does and its own options, one per line
  unsigned settingKinds = 0;  // the setting options it takes (setting_options.h), for --help
};

int runNewSite(std::vector<std::string> args);
int runNewList(std::vector<std::string> args);
int runStatus(std::vector<std::string> args);
int runZip(std::vector<std::string> args);
int runExport(std::vector<std::string> args);
int runLinks(std::vector<std::string> args);
int runChm(std::vector<std::string> args);
int runSchedule(std::vector<std::string> args);
int runLocalize(std::vector<std::string> args);
int runCheck(std::vector<std::string> args);
int runRecode(std::vector<std::string> args);
int runCodePages(std::vector<std::string> args);
int runRun(std::vector<std::string> args);
int runMirror(std::vector<std::string> args);
int runSet(std::vector<std::string> args);

}  // namespace korvex::cli
