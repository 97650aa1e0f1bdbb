/*
 * Whole-file reads and writes over raw descriptors. writeAll retries interrupted and short writes
 * and underlies writeTemporaryFile. replaceFile chains that with putTemporaryFileInPlace, and
 * writeFileAtomically and copyFile go through replaceFile. A test hook makes every writeAll call
 * fail with a chosen errno.
 */
#include "common/file_io.h"
#include "common/write_faults.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

namespace korvex {

Error ioError(const std::string& what, const std::string& path, int err) {
  return makeError(ErrorCode::Io, what + " (" + std::strerror(err) + ")", path);
}

namespace {
// The write error the tests inject (0: none); see injectWriteErrorForTesting.
std::atomic<int> g_injectedWriteError{0};
}  // namespace

void injectWriteErrorForTesting(int err) { g_injectedWriteError.store(err, std::memory_order_relaxed); }

bool writeAll(int fd, std::string_view data) {
  // With an injected error set, nothing is written and the call fails at once with that errno, so
  // the callers' failure paths run.
  if (const int injected = g_injectedWriteError.load(std::memory_order_relaxed); injected != 0) {
    errno = injected;
    return false;
  }
  const char* p = data.data();
  std::size_t left = data.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // A short write moves past the bytes taken: 10 of 25 leaves 15 for the next call.
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return true;
}

Result<std::string> readWholeFile(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return ioError("Cannot open file", path, errno);
  std::string data;
  struct stat st{};
  // The size is only a capacity hint; reading goes on to end of file, so a zero or stale st_size
  // still reads everything.
  if (::fstat(fd, &st) == 0 && st.st_size > 0) data.reserve(static_cast<std::size_t>(st.st_size));
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      // Saved before close, which may overwrite errno.
      int err = errno;
      ::close(fd);
      return ioError("Cannot read file", path, err);
    }
    if (n == 0) break;
    data.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return data;
}

Status writeTemporaryFile(const std::string& path, const ReplaceOptions& options, std::string_view content) {
  unsigned mode = options.mode;
  struct stat st{};
  // The existing target's bits (masked with 07777) replace options.mode; when the target is
  // missing, options.mode stays.
  if (options.keepMode && ::stat(path.c_str(), &st) == 0) mode = st.st_mode & 07777;
  const std::string& temp = options.temporaryPath;
  // O_NOFOLLOW makes the open fail if the temporary name is a symbolic link; O_TRUNC empties a
  // leftover file of that name.
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, mode);
  if (fd < 0) return ioError("Cannot create file", path, errno);
  // fsync runs only when flush is set and only after every byte is written; errno is taken before
  // close can change it.
  bool written = writeAll(fd, content) && (!options.flush || ::fsync(fd) == 0);
  int err = errno;
  // A close failure counts only when everything before it succeeded, so the first error is the one
  // reported.
  if (::close(fd) != 0 && written) {
    written = false;
    err = errno;
  }
  if (!written) {
    ::unlink(temp.c_str());
    return ioError("Cannot write file", path, err);
  }
  return Status::success();
}

Status putTemporaryFileInPlace(const std::string& path, const std::string& temporaryPath) {
  // On failure the temporary file is removed and the target keeps its contents.
  if (::rename(temporaryPath.c_str(), path.c_str()) != 0) {
    int err = errno;
    ::unlink(temporaryPath.c_str());
    return ioError("Cannot replace file", path, err);
  }
  return Status::success();
}

Status replaceFile(const std::string& path, std::string_view content, const ReplaceOptions& options) {
  if (Status written = writeTemporaryFile(path, options, content); !written) return written;
  return putTemporaryFileInPlace(path, options.temporaryPath);
}

Status writeFileAtomically(const std::string& path, std::string_view content, unsigned mode) {
  ReplaceOptions options;
  // pid and thread keep temporary names of concurrent writers apart.
  options.temporaryPath = path + ".tmp-" + std::to_string(::getpid()) + "-" +
                          std::to_string(std::hash<std::thread::id>{}(std::this_thread::get_id()) % 100000);
  options.mode = mode;
  return replaceFile(path, content, options);
}

bool fileExists(const std::string& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool folderExists(const std::string& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

Status copyFile(const std::string& from, const std::string& to) {
  auto data = readWholeFile(from);
  if (!data) return data.error();
  return writeFileAtomically(to, *data);
}

Status removeFile(const std::string& path) {
  // ENOENT counts as success, so removing twice is harmless.
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) return ioError("Cannot delete file", path, errno);
  return Status::success();
}

std::string parentFolder(const std::string& path) {
  auto slash = path.rfind('/');
  // "a" gives ".", "/a" gives "/", and "a/b/c" gives "a/b".
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string companionPath(const std::string& projectPath, std::string_view extension) {
  // "x.abc" with "def" gives "x.def"; a path shorter than three characters yields the extension
  // alone.
  std::string base = projectPath.size() >= 3 ? projectPath.substr(0, projectPath.size() - 3) : std::string();
  return base + std::string(extension);
}

}  // namespace korvex
