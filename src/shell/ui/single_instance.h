// The single-instance rule: a lock file in the user's runtime folder marks a running
// copy of the program; a second copy ends at once when "nostart two copy" is on.
#pragma once

#include <QLockFile>
#include <QString>

namespace korvex::shell {

enum class InstanceCheck {
  Run,           // no other copy runs, or copies may run side by side
  EndSilently,   // another copy runs and "nostart two copy" is on
  LockFailed,    // the lock file could not be created (no runtime folder, no rights)
};

// "korvex.lock" in $XDG_RUNTIME_DIR (the temporary folder when there is none).
QString instanceLockPath();

class SingleInstance {
 public:
  explicit SingleInstance(const QString& lockPath);
  // Takes the lock when it is free; a lock left by a copy that has died is taken over.
  // The lock is held until this object is destroyed.
  InstanceCheck check(bool noStartTwoCopy);

 private:
  QLockFile m_lock;
};

}  // namespace korvex::shell
