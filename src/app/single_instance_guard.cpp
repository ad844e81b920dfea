#include "app/single_instance_guard.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QtDebug>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <optional>
#include <thread>

namespace morvantide::app {
namespace {

constexpr int kConnectTimeoutMs = 1000;
constexpr int kAnswerTimeoutMs = 3000;
// A start's arguments are a few words; a peer that sends more than this in a line is not ours.
constexpr qint64 kLongestMessage = 16 * 1024;

const QByteArray kActivateWord = QByteArrayLiteral("activate");

constexpr std::chrono::seconds kLockWait{5};

// The lock two starts at the same moment take turns on: an advisory lock of a file beside the
// socket, which the system lets go of when its holder ends, however it ends. The file stays; it
// holds nothing, and nothing is written or flushed to take the lock.
class StartLock {
 public:
  explicit StartLock(const QString& path)
      : fd_(::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {}
  StartLock(const StartLock&) = delete;
  StartLock& operator=(const StartLock&) = delete;
  ~StartLock() {
    if (fd_ >= 0) ::close(fd_);
  }

  // Waits up to `wait` for the lock; false when it could not be had.
  bool take(std::chrono::milliseconds wait) {
    const auto deadline = std::chrono::steady_clock::now() + wait;
    while (fd_ >= 0) {
      if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) return true;
      if (errno != EWOULDBLOCK && errno != EINTR) return false;
      if (std::chrono::steady_clock::now() >= deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

 private:
  int fd_;
};

// The line a later start sends: the plain message without arguments, else the word and the
// arguments as a JSON array.
QByteArray activationMessage(const QStringList& arguments) {
  if (arguments.isEmpty()) return SingleInstanceGuard::activateMessage;
  // Compact JSON holds no line break: the message stays one line, whatever the arguments hold.
  return kActivateWord + ' ' + QJsonDocument(QJsonArray::fromStringList(arguments)).toJson(QJsonDocument::Compact) +
         '\n';
}

// The arguments of an activation message; none for any other line.
std::optional<QStringList> activationArguments(const QByteArray& line) {
  if (line == SingleInstanceGuard::activateMessage) return QStringList();
  if (!line.startsWith(kActivateWord + ' ') || !line.endsWith('\n')) return std::nullopt;
  const auto document = QJsonDocument::fromJson(line.mid(kActivateWord.size() + 1).chopped(1));
  if (!document.isArray()) return std::nullopt;
  QStringList arguments;
  for (const auto& value : document.array()) {
    if (!value.isString()) return std::nullopt;
    arguments << value.toString();
  }
  return arguments;
}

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

bool SingleInstanceGuard::handOverOrListen(HandOver request, const QStringList& arguments) {
  // Two starts at the same moment take turns, so only one of them ends up listening.
  // Not the ".lock" file earlier versions wrote with a process id in it: one of those would take
  // this empty file for a lock held by a process it cannot name, and wait for it.
  StartLock lock(socketPath_ + QStringLiteral(".start-lock"));
  if (!lock.take(kLockWait)) qWarning("Could not take the start-up lock; starting anyway.");
  if (handOver(request, arguments)) return true;
  // Nobody answers: a socket file left by an instance that crashed is in the way.
  QLocalServer::removeServer(socketPath_);
  if (!server_.listen(socketPath_)) {
    qWarning().noquote() << "A second start could not reach this instance:" << server_.errorString();
  }
  return false;
}

bool SingleInstanceGuard::handOver(HandOver request, const QStringList& arguments) {
  QLocalSocket socket;
  socket.connectToServer(socketPath_);
  if (!socket.waitForConnected(kConnectTimeoutMs)) return false;
  // Once connected, an instance is running: even one that does not answer in time is not
  // replaced, since a second instance would only compete with it.
  if (request == HandOver::leaveAsIs) return true;
  socket.write(activationMessage(arguments));
  if (socket.waitForBytesWritten(kConnectTimeoutMs)) socket.waitForReadyRead(kAnswerTimeoutMs);
  return true;
}

void SingleInstanceGuard::acceptConnections() {
  while (QLocalSocket* socket = server_.nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
      if (!socket->canReadLine()) {
        // A peer that sends more than a line without ending it is not one of ours.
        if (socket->bytesAvailable() > kLongestMessage) socket->abort();
        return;
      }
      const QByteArray line = socket->readLine(kLongestMessage + 1);
      if (const auto arguments = activationArguments(line)) {
        socket->write("ok\n");
        socket->flush();
        emit activationRequested(*arguments);
      }
      socket->disconnectFromServer();
    });
  }
}

}  // namespace morvantide::app
