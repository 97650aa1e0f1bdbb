// One writer per project: every command that writes a project, its crawl state or its
// mirror holds the project's lock while it works. The lock is an exclusive `flock` on
// "<project>.lock" beside the project file, which names the holder's process id; the
// system drops it when the holder ends, however it ends, so the lock of a killed
// process is taken over by the next command.
#pragma once

#include <string>

#include "common/result.h"
#include "common/text_lookup.h"

namespace korvex::project {

std::string ProjectLockPath(const std::string& projectPath);

class ProjectLock {
 public:
  ProjectLock() = default;
  ~ProjectLock();
  ProjectLock(ProjectLock&& other) noexcept;
  ProjectLock& operator=(ProjectLock&& other) noexcept;
  ProjectLock(const ProjectLock&) = delete;
  ProjectLock& operator=(const ProjectLock&) = delete;

  // Takes the lock of the project at `projectPath`. Refused (ErrorCode::Refused) with
  // language entry 1:234 and the holder's process id when another process holds it; Io
  // when the lock file cannot be made.
  static Result<ProjectLock> take(const std::string& projectPath, const TextLookup& text);

  bool held() const { return m_fd >= 0; }
  const std::string& projectPath() const { return m_projectPath; }
  // Lets the lock go (the lock file stays: removing it would race with a new holder).
  void release();

 private:
  int m_fd = -1;
  std::string m_projectPath;
};

}  // namespace korvex::project
