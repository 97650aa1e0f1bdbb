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

// The lock of the copies that share the settings file at `iniPath`: one per user and per
// settings folder (KORVEX_HOME), "korvex-<hash of the folder>.lock" in $XDG_RUNTIME_DIR,
// or "korvex-<user id>-<hash>.lock" in the temporary folder when there is none.
QString instanceLockPath(const QString& iniPath);

class SingleInstance {
 public:
  explicit SingleInstance(const QString& lockPath);
  // Takes the lock when it is free; a lock left by a copy that has died is taken over.
  // The lock is held until this object is destroyed.
  InstanceCheck check(bool noStartTwoCopy);
  // True when this copy holds the lock (it is the first copy of its settings folder).
  bool holdsLock() const { return m_lock.isLocked(); }

 private:
  QLockFile m_lock;
};

}  // namespace korvex::shell
