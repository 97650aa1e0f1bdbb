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

constexpr const char* kTemporarySuffix = ".kx-rewrite";

Error ioError(const char* what, const std::string& path, int err) {
  return makeError(ErrorCode::Io, std::string(what) + " (" + std::strerror(err) + ")", path);
}

}  // namespace

Result<std::vector<std::string>> readPageLines(const std::string& path) {
  auto content = readWholeFile(path);
  if (!content) return content.error();
  return splitLines(*content);
}

Status writePageLines(const std::string& path, const std::vector<std::string>& lines) {
  std::size_t total = 0;
  for (const auto& line : lines) total += line.size() + 2;
  std::string text;
  text.reserve(total);
  for (const auto& line : lines) {
    text.append(line);
    text.append(kCrLf);
  }

  struct stat st{};
  mode_t mode = ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644;
  const std::string temporary = path + kTemporarySuffix;
  int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, mode);
  if (fd < 0) return ioError("Cannot create file", path, errno);
  const char* data = text.data();
  std::size_t left = text.size();
  int err = 0;
  while (left > 0) {
    ssize_t n = ::write(fd, data, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      err = errno;
      break;
    }
    data += n;
    left -= static_cast<std::size_t>(n);
  }
  if (::close(fd) != 0 && err == 0) err = errno;
  if (err == 0 && ::rename(temporary.c_str(), path.c_str()) != 0) err = errno;
  if (err != 0) {
    ::unlink(temporary.c_str());
    return ioError("Cannot write file", path, err);
  }
  return Status::success();
}

Status flushPages(const std::string& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return ioError("Cannot open folder", folder, errno);
  int err = ::syncfs(fd) == 0 ? 0 : errno;
  ::close(fd);
  if (err != 0) return ioError("Cannot flush folder", folder, err);
  return Status::success();
}

}  // namespace korvex::mirror
