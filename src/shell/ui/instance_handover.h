// Hand-over between copies of the program: the running copy listens on a local socket
// beside its lock file; a second copy that must not run sends it its command line (a
// project path or an address), and the running copy opens it and comes to the front.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QLocalServer;

namespace korvex::shell {

// The socket beside a lock file: the lock's path with ".socket" for ".lock".
QString handoverSocketPath(const QString& lockPath);

// The arguments as the running copy must read them: relative project paths made
// absolute against `workingFolder` (the copies need not share one); others unchanged.
QStringList absoluteArguments(const QStringList& arguments, const QString& workingFolder);

// Sends `arguments` (without the program's name) to the copy listening on `socketPath`
// and waits, at most `timeoutMs`, until it has read them. False when no copy answers.
bool handArgumentsOver(const QString& socketPath, const QStringList& arguments, int timeoutMs = 5000);

class HandoverServer : public QObject {
  Q_OBJECT
 public:
  explicit HandoverServer(QObject* parent = nullptr);
  ~HandoverServer() override;
  // Listens on `socketPath`, only for this user; a socket left by a dead copy is removed
  // first (the caller holds the instance lock, so no live copy owns it).
  bool listen(const QString& socketPath);
  QString errorString() const;

 signals:
  // A second copy's arguments, on the interface thread.
  void argumentsReceived(const QStringList& arguments);

 private:
  void onNewConnection();
  QLocalServer* m_server;
};

}  // namespace korvex::shell
