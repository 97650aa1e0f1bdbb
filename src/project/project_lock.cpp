/*
 * Takes a project's lock by opening or creating "<project>.lock", placing a non-blocking exclusive
 * flock on it and writing the process id into it. The open descriptor is owned by the ProjectLock:
 * a move hands it on and leaves -1 behind, and release or destruction closes it. When another
 * process holds the lock, the first line of the file is read for that holder's id.
 */
#include "project/project_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "common/file_io.h"
#include "common/language_texts.h"
#include "common/text.h"

namespace korvex::project {

std::string ProjectLockPath(const std::string& projectPath) { return projectPath + ".lock"; }

ProjectLock::~ProjectLock() { release(); }

// The moved-from lock keeps -1, so its destructor closes nothing.
ProjectLock::ProjectLock(ProjectLock&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_projectPath(std::move(other.m_projectPath)) {}

ProjectLock& ProjectLock::operator=(ProjectLock&& other) noexcept {
  if (this != &other) {
    // The lock already held is let go first, so its descriptor is not left open when overwritten.
    release();
    m_fd = std::exchange(other.m_fd, -1);
    m_projectPath = std::move(other.m_projectPath);
  }
  return *this;
}

void ProjectLock::release() {
  if (m_fd < 0) return;
  ::close(m_fd);  // closing the descriptor drops the flock
  m_fd = -1;
}

Result<ProjectLock> ProjectLock::take(const std::string& projectPath, const TextLookup& text) {
  const std::string path = ProjectLockPath(projectPath);
  // O_CLOEXEC keeps child processes from inheriting the descriptor and with it the lock;
  // O_NOFOLLOW refuses a symbolic link at the lock path.
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) return ioError("Cannot make the project's lock file", path, errno);
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int err = errno;
    ::close(fd);
    // Only EWOULDBLOCK means another holder; any other failure is an Io error.
    if (err != EWOULDBLOCK) return ioError("Cannot lock the project", path, err);
    // The holder writes its id right after it took the lock; an empty file is read as 0.
    auto content = readWholeFile(path);
    std::string_view digits = content ? std::string_view(*content) : std::string_view();
    digits = digits.substr(0, digits.find('\n'));
    // Example: content "1234\n" gives 1234; unreadable or non-numeric content gives 0.
    const long long pid = parseDecimal(digits).value_or(0);
    return makeError(ErrorCode::Refused, text(texts::kTheProjectIsInUseBy) + " " + std::to_string(pid), projectPath);
  }
  const std::string id = std::to_string(::getpid()) + "\n";
  // Truncating first keeps no bytes of a longer earlier id after the new one.
  if (::ftruncate(fd, 0) != 0 || !writeAll(fd, id)) {
    const int err = errno;
    ::close(fd);
    return ioError("Cannot write the project's lock file", path, err);
  }
  ProjectLock lock;
  lock.m_fd = fd;
  lock.m_projectPath = projectPath;
  return lock;
}

}  // namespace korvex::project
