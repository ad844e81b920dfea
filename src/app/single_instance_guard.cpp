#include "app/single_instance_guard.h"

#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QtDebug>

namespace morvantide::app {
namespace {

constexpr int kConnectTimeoutMs = 1000;
constexpr int kAnswerTimeoutMs = 3000;

}  // namespace

QString SingleInstanceGuard::defaultSocketPath() {
  // Qt checks that the runtime folder belongs to the user and is private, and makes one when the
  // variable is unset.
  return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) + QStringLiteral("/morvantide.socket");
}

SingleInstanceGuard::SingleInstanceGuard(QString socketPath, QObject* parent)
    : QObject(parent), socketPath_(std::move(socketPath)) {
  server_.setSocketOptions(QLocalServer::UserAccessOption);
  connect(&server_, &QLocalServer::newConnection, this, &SingleInstanceGuard::acceptConnections);
}

SingleInstanceGuard::~SingleInstanceGuard() = default;

bool SingleInstanceGuard::handOverOrListen(HandOver request) {
  // Two starts at the same moment take turns, so only one of them ends up listening.
  QLockFile lock(socketPath_ + QStringLiteral(".lock"));
  lock.setStaleLockTime(0);
  if (!lock.tryLock(5000)) qWarning("Could not take the start-up lock; starting anyway.");
  if (handOver(request)) return true;
  // Nobody answers: a socket file left by an instance that crashed is in the way.
  QLocalServer::removeServer(socketPath_);
  if (!server_.listen(socketPath_)) {
    qWarning().noquote() << "A second start could not reach this instance:" << server_.errorString();
  }
  return false;
}

bool SingleInstanceGuard::handOver(HandOver request) {
  QLocalSocket socket;
  socket.connectToServer(socketPath_);
  if (!socket.waitForConnected(kConnectTimeoutMs)) return false;
  // Once connected, an instance is running: even one that does not answer in time is not
  // replaced, since a second instance would only compete with it.
  if (request == HandOver::leaveAsIs) return true;
  socket.write(activateMessage);
  if (socket.waitForBytesWritten(kConnectTimeoutMs)) socket.waitForReadyRead(kAnswerTimeoutMs);
  return true;
}

void SingleInstanceGuard::acceptConnections() {
  while (QLocalSocket* socket = server_.nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
      if (!socket->canReadLine()) {
        // A peer that sends more than a line without ending it is not one of ours.
        if (socket->bytesAvailable() > 64) socket->abort();
        return;
      }
      const QByteArray line = socket->readLine(64);
      if (line == activateMessage) {
        socket->write("ok\n");
        socket->flush();
        emit activationRequested();
      }
      socket->disconnectFromServer();
    });
  }
}

}  // namespace morvantide::app
