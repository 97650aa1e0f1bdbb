// Where the program finds its supplied data and keeps its writable files: the settings
// file, the default project folder and the export folder.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace korvex::settings {

struct ProgramPaths {
  std::string executableDir;   // folder of the running executable
  std::string dataDir;         // holds Language/ and Data/ (supplied with the program)
  std::string iniPath;         // the program settings file korvex.ini
  std::string downloadDir;     // default folder of new projects
  std::string exportDir;       // where exported copies go
  std::string executablePath;  // full path of the running executable
};

inline constexpr const char* kIniFileName = "korvex.ini";

// Looks up an environment variable; nothing when it is unset.
using EnvironmentLookup = std::function<std::optional<std::string>(const std::string&)>;

// The process environment (getenv).
std::optional<std::string> processEnvironment(const std::string& name);

// Resolves the folders for the executable at `executablePath`:
// - KORVEX_HOME (when set and not empty) holds korvex.ini, Download/ and Export/;
// - else the executable's folder when it already holds korvex.ini and is writable (a
//   copy set up there on purpose); a build folder never gets one by itself;
// - else $XDG_CONFIG_HOME/korvex for the ini and $XDG_DATA_HOME/korvex for the folders
//   (defaults ~/.config and ~/.local/share).
// The data folder is the executable's folder when it holds "Language", else
// <prefix>/share/korvex beside an installed bin/ folder when that holds it, else the
// executable's folder. Nothing is created on disk.
ProgramPaths resolveProgramPaths(const std::string& executablePath, const EnvironmentLookup& environment);
ProgramPaths resolveProgramPaths(const std::string& executablePath);

// The running executable's path (/proc/self/exe), or `fallback` when it cannot be read.
std::string currentExecutablePath(const std::string& fallback);

}  // namespace korvex::settings
