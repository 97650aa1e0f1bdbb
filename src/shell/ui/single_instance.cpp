#include "shell/ui/single_instance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <unistd.h>

namespace korvex::shell {

QString instanceLockPath(const QString& iniPath) {
  QString settingsFolder = QFileInfo(iniPath).absolutePath();
  QString hash = QString::fromLatin1(
      QCryptographicHash::hash(settingsFolder.toUtf8(), QCryptographicHash::Sha256).toHex().left(16));
  QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (!folder.isEmpty()) return folder + "/korvex-" + hash + ".lock";
  // The temporary folder is shared by every user: the name says whose lock it is.
  return QDir::tempPath() + "/korvex-" + QString::number(::getuid()) + "-" + hash + ".lock";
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
