// Resolution of the program's folders from the executable's place and the environment.
#include "settings/program_paths.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "common/file_io.h"

namespace korvex::settings {
namespace {

namespace fs = std::filesystem;

// An empty folder yields the bare name; "/opt/" with "x" and "/opt" with "x" both give "/opt/x".
std::string joinPath(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  if (folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

// Unset and empty both come back as "", so callers treat them alike.
std::string nonEmpty(const EnvironmentLookup& environment, const std::string& name) {
  auto value = environment(name);
  return value ? *value : std::string();
}

std::string homeFolder(const EnvironmentLookup& environment) {
  std::string home = nonEmpty(environment, "HOME");
  // /tmp stands in when HOME is unset or empty.
  return home.empty() ? std::string("/tmp") : home;
}

std::string resolveDataDir(const std::string& executableDir) {
  if (folderExists(joinPath(executableDir, "Language"))) return executableDir;
  std::error_code ec;
  // For an executable in "/usr/bin" this looks at "/usr/share/korvex"; an error during the check
  // counts as absent.
  fs::path installed = fs::path(executableDir).parent_path() / "share" / "korvex";
  if (fs::is_directory(installed / "Language", ec)) return installed.string();
  return executableDir;
}

}  // namespace

std::optional<std::string> processEnvironment(const std::string& name) {
  // A variable set to "" gives an empty string, not nothing.
  const char* value = std::getenv(name.c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

ProgramPaths resolveProgramPaths(const std::string& executablePath, const EnvironmentLookup& environment) {
  ProgramPaths paths;
  paths.executablePath = executablePath;
  paths.executableDir = parentFolder(executablePath);
  paths.dataDir = resolveDataDir(paths.executableDir);

  // KORVEX_HOME overrides both later choices; the data folder above is resolved the same way
  // either way.
  std::string home = nonEmpty(environment, "KORVEX_HOME");
  if (!home.empty()) {
    paths.iniPath = joinPath(home, kIniFileName);
    paths.downloadDir = joinPath(home, "Download");
    paths.exportDir = joinPath(home, "Export");
    return paths;
  }
  std::string besideIni = joinPath(paths.executableDir, kIniFileName);
  // access fails for a missing file, so only a folder that already holds a writable korvex.ini,
  // and is writable itself, qualifies.
  if (::access(besideIni.c_str(), W_OK) == 0 && ::access(paths.executableDir.c_str(), W_OK) == 0) {
    paths.iniPath = joinPath(paths.executableDir, kIniFileName);
    paths.downloadDir = joinPath(paths.executableDir, "Download");
    paths.exportDir = joinPath(paths.executableDir, "Export");
    return paths;
  }
  std::string config = nonEmpty(environment, "XDG_CONFIG_HOME");
  // A relative or empty XDG value is ignored and the home default is used, as the XDG
  // base-directory rules ask.
  if (config.empty() || config.front() != '/') config = joinPath(homeFolder(environment), ".config");
  std::string data = nonEmpty(environment, "XDG_DATA_HOME");
  if (data.empty() || data.front() != '/') data = joinPath(homeFolder(environment), ".local/share");
  paths.iniPath = joinPath(joinPath(config, "korvex"), kIniFileName);
  paths.downloadDir = joinPath(joinPath(data, "korvex"), "Download");
  paths.exportDir = joinPath(joinPath(data, "korvex"), "Export");
  return paths;
}

ProgramPaths resolveProgramPaths(const std::string& executablePath) {
  return resolveProgramPaths(executablePath, processEnvironment);
}

std::string currentExecutablePath(const std::string& fallback) {
  std::error_code ec;
  // When the link cannot be read, as on systems without /proc, `fallback` is returned.
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (ec || self.empty()) return fallback;
  return self.string();
}

}  // namespace korvex::settings
