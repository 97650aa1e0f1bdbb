/*
 * Clears temporary files left by killed runs: a name yields a pid, kill(pid, 0) shows whether that
 * process is gone, and stale files beside the project and, on request, below the mirror root are
 * removed. File-system errors are ignored, and only removals that succeed are counted.
 */
#include "project/run_marker.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>

#include "common/file_io.h"

namespace korvex::project {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kAtomicWriteMark = ".tmp-";
constexpr std::string_view kDownloadPrefix = ".kx-part-";

// Reads 1 to 10 digits followed by '-': "42-7" gives 42, while "42", "-7" and an 11-digit run give
// nothing, the last because the eleventh character is a digit.
std::optional<long> leadingNumber(std::string_view text) {
  long value = 0;
  std::size_t digits = 0;
  while (digits < text.size() && digits < 10 && text[digits] >= '0' && text[digits] <= '9')
    value = value * 10 + (text[digits++] - '0');
  if (digits == 0 || digits == text.size() || text[digits] != '-') return std::nullopt;
  return value;
}

// A process id that no process has: kill(pid, 0) fails with ESRCH.
bool processIsGone(long pid) { return pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH; }

}  // namespace

std::string RunMarkerPath(const std::string& projectPath) { return projectPath + ".run"; }

bool IsStaleTemporaryName(const std::string& name) {
  std::string_view view(name);
  std::optional<long> pid;
  if (view.substr(0, kDownloadPrefix.size()) == kDownloadPrefix) {
    pid = leadingNumber(view.substr(kDownloadPrefix.size()));
  } else if (auto at = view.rfind(kAtomicWriteMark); at != std::string_view::npos && at > 0) {
    pid = leadingNumber(view.substr(at + kAtomicWriteMark.size()));
  }
  return pid && processIsGone(*pid);
}

int RemoveStaleTemporaryFiles(const std::string& projectPath, const std::string& mirrorFolder, bool mirrorToo) {
  int removed = 0;
  std::error_code ec;
  auto removeIfStale = [&](const fs::directory_entry& entry, const std::string& name) {
    std::error_code ignored;
    if (!entry.is_regular_file(ignored) || !IsStaleTemporaryName(name)) return;
    if (fs::remove(entry.path(), ignored)) ++removed;
  };
  const fs::path project(projectPath);
  // For "/p/site.kxp" the prefix "site." matches "site.kxp.tmp-42-1".
  const std::string stem = project.stem().string() + ".";
  for (const auto& entry : fs::directory_iterator(project.parent_path(), ec)) {
    const std::string name = entry.path().filename().string();
    if (name.compare(0, stem.size(), stem) == 0) removeIfStale(entry, name);
  }
  // Below the mirror root, depth() > 0 skips the root's own files, and an error ends the walk
  // while keeping the count so far.
  if (!mirrorToo || mirrorFolder.empty()) return removed;
  // Downloads lie in the host folders below the mirror's root; the root's own files may
  // be other projects' (handled above by name). Links are not followed.
  for (auto it = fs::recursive_directory_iterator(mirrorFolder, fs::directory_options::skip_permission_denied, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
    if (it.depth() > 0) removeIfStale(*it, it->path().filename().string());
  return removed;
}

}  // namespace korvex::project
