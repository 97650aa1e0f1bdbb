// Stored pages as lists of lines.
#include "mirror/page_lines.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "common/file_io.h"
#include "common/text.h"

namespace korvex::mirror {

namespace {

// Staged and rewritten texts go to the page's path plus this suffix, in the same folder, so the
// later rename stays on one file system.
constexpr const char* kTemporarySuffix = ".kx-rewrite";

}  // namespace

Result<std::vector<std::string>> readPageLines(const std::string& path) {
  auto content = readWholeFile(path);
  if (!content) return content.error();
  return splitLines(*content);
}

namespace {

// Every line gets CR LF, the last one included, and the reserve counts two bytes per ending;
// {"a","bc"} gives 7 bytes, and an empty list gives an empty text.
std::string joinCrLf(const std::vector<std::string>& lines) {
  std::size_t total = 0;
  for (const auto& line : lines) total += line.size() + 2;
  std::string text;
  text.reserve(total);
  for (const auto& line : lines) {
    text.append(line);
    text.append(kCrLf);
  }
  return text;
}

Status replacePage(const std::string& path, const std::string& text) {
  ReplaceOptions options;
  options.temporaryPath = path + kTemporarySuffix;
  options.flush = false;  // one flush per batch: flushPages
  options.keepMode = true;
  return replaceFile(path, text, options);
}

}  // namespace

Status writePageLines(const std::string& path, const std::vector<std::string>& lines) {
  return replacePage(path, joinCrLf(lines));
}

Result<std::optional<StagedPage>> stagePageTextIfChanged(const std::string& path, std::string_view text,
                                                        std::string_view original) {
  // Unchanged bytes give an empty optional and no temporary file, so putStagedIfAny then does
  // nothing.
  if (text == original) return std::optional<StagedPage>();
  ReplaceOptions options;
  options.temporaryPath = path + kTemporarySuffix;
  options.flush = false;  // one flush per batch: flushPages
  options.keepMode = true;
  // Only the temporary file is written here; the page keeps its old bytes until putStagedPage
  // renames this file over it.
  if (Status written = writeTemporaryFile(path, options, text); !written) return written.error();
  return std::optional<StagedPage>(StagedPage{path, options.temporaryPath});
}

Result<std::optional<StagedPage>> stagePageLinesIfChanged(const std::string& path,
                                                         const std::vector<std::string>& lines,
                                                         std::string_view original) {
  return stagePageTextIfChanged(path, joinCrLf(lines), original);
}

Status putStagedPage(const StagedPage& staged) { return putTemporaryFileInPlace(staged.path, staged.temporaryPath); }

Status putStagedIfAny(const Result<std::optional<StagedPage>>& staged) {
  if (!staged) return staged.error();
  return *staged ? putStagedPage(**staged) : Status::success();
}

// The unlink's outcome is ignored: a temporary file already gone is passed over.
void discardStagedPage(const StagedPage& staged) { ::unlink(staged.temporaryPath.c_str()); }

Status flushPages(const std::string& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return ioError("Cannot open folder", folder, errno);
  // syncfs flushes the whole file system that holds the folder. errno is saved before close, which
  // could change it.
  int err = ::syncfs(fd) == 0 ? 0 : errno;
  ::close(fd);
  if (err != 0) return ioError("Cannot flush folder", folder, err);
  return Status::success();
}

}  // namespace korvex::mirror
