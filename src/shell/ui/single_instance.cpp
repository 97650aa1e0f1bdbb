#include "shell/ui/single_instance.h"

#include <QDir>
#include <QStandardPaths>

namespace korvex::shell {

QString instanceLockPath() {
  QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (folder.isEmpty()) folder = QDir::tempPath();
  return folder + "/korvex.lock";
}

SingleInstance::SingleInstance(const QString& lockPath) : m_lock(lockPath) {
  // A live holder keeps its lock however long it runs; only a dead holder's lock is stale.
  m_lock.setStaleLockTime(0);
}

InstanceCheck SingleInstance::check(bool noStartTwoCopy) {
  if (m_lock.tryLock(0)) return InstanceCheck::Run;
  if (m_lock.error() != QLockFile::LockFailedError) return InstanceCheck::LockFailed;
  return noStartTwoCopy ? InstanceCheck::EndSilently : InstanceCheck::Run;
}

}  // namespace korvex::shell
