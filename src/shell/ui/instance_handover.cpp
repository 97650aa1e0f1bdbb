/*
 * Passes a second copy's command line to the running copy over a local socket. handArgumentsOver
 * connects, writes one QDataStream-encoded string list and waits for a one-byte answer.
 * HandoverServer reads each connection until a whole list has arrived, sends that byte back and
 * emits argumentsReceived. The socket's path comes from the lock file's path, and relative project
 * paths are made absolute first because the two copies may have different working folders.
 */
#include "shell/ui/instance_handover.h"

#include <QDataStream>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>

namespace korvex::shell {
namespace {

// A message is one QDataStream-framed QStringList; the reader answers one byte.
constexpr int kMaxMessageBytes = 64 * 1024;
constexpr char kReceived = '\x06';

}  // namespace

QString handoverSocketPath(const QString& lockPath) {
  // "/home/u/.korvex/korvex.lock" gives "/home/u/.korvex/korvex.socket"; a path not ending in
  // ".lock" simply gets ".socket" appended.
  QString base = lockPath.endsWith(".lock") ? lockPath.chopped(5) : lockPath;
  return base + ".socket";
}

QStringList absoluteArguments(const QStringList& arguments, const QString& workingFolder) {
  QStringList result;
  for (const QString& argument : arguments) {
    // Only relative local paths that mention ".kxp" change; anything with "://" and any absolute
    // path pass unchanged.
    if (argument.contains(".kxp", Qt::CaseInsensitive) && !argument.contains("://") && QDir::isRelativePath(argument))
      result << QDir(workingFolder).absoluteFilePath(argument);
    else
      result << argument;
  }
  return result;
}

bool handArgumentsOver(const QString& socketPath, const QStringList& arguments, int timeoutMs) {
  QLocalSocket socket;
  socket.connectToServer(socketPath);
  // Each wait has its own timeout, so the whole exchange can take up to three times timeoutMs.
  if (!socket.waitForConnected(timeoutMs)) return false;
  QByteArray message;
  QDataStream out(&message, QIODevice::WriteOnly);
  out << arguments;
  socket.write(message);
  if (!socket.waitForBytesWritten(timeoutMs)) return false;
  if (!socket.waitForReadyRead(timeoutMs)) return false;
  // True only for the acknowledgement byte; any other byte counts as no answer.
  return socket.read(1) == QByteArray(1, kReceived);
}

HandoverServer::HandoverServer(QObject* parent) : QObject(parent), m_server(new QLocalServer(this)) {
  // Only the same user can connect to the socket.
  m_server->setSocketOptions(QLocalServer::UserAccessOption);
  connect(m_server, &QLocalServer::newConnection, this, &HandoverServer::onNewConnection);
}

HandoverServer::~HandoverServer() { m_server->close(); }

bool HandoverServer::listen(const QString& socketPath) {
  // Removes a leftover socket file first, since listen cannot use a path that already exists.
  QLocalServer::removeServer(socketPath);
  return m_server->listen(socketPath);
}

QString HandoverServer::errorString() const { return m_server->errorString(); }

void HandoverServer::onNewConnection() {
  while (QLocalSocket* socket = m_server->nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
      // More than 64 KiB of buffered data ends the connection instead of letting the buffer grow.
      if (socket->bytesAvailable() > kMaxMessageBytes) {
        socket->abort();
        return;
      }
      // peek leaves the bytes in the socket until a whole list decodes, so a message that arrives
      // in pieces is decoded from its start on each readyRead.
      QByteArray data = socket->peek(socket->bytesAvailable());
      QDataStream in(data);
      QStringList arguments;
      in.startTransaction();
      in >> arguments;
      if (!in.commitTransaction()) return;  // wait for the rest
      // Only now are the bytes consumed; the acknowledgement lets the sender stop waiting.
      socket->read(data.size());
      socket->write(QByteArray(1, kReceived));
      socket->flush();
      emit argumentsReceived(arguments);
    });
  }
}

}  // namespace korvex::shell
