#include "app/single_instance_guard.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSocketNotifier>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QtDebug>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <optional>
#include <thread>
#include <utility>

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

// The address of the socket at `path`; none for a path too long for one.
std::optional<sockaddr_un> addressOf(const QByteArray& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.isEmpty() || static_cast<std::size_t>(path.size()) >= sizeof(address.sun_path)) return std::nullopt;
  std::memcpy(address.sun_path, path.constData(), static_cast<std::size_t>(path.size()));
  return address;
}

// Waits up to `timeoutMs` for `events` on `fd`; false on a timeout or an error.
bool waitFor(int fd, short events, int timeoutMs) {
  pollfd watched{fd, events, 0};
  int ready;
  do {
    ready = ::poll(&watched, 1, timeoutMs);
  } while (ready < 0 && errno == EINTR);
  return ready > 0 && (watched.revents & events) != 0;
}

// One connection of a later start: reads its line and answers it, then closes.
class Connection final : public QObject {
 public:
  Connection(int fd, std::function<void(const QStringList&)> activate, QObject* parent)
      : QObject(parent), fd_(fd), activate_(std::move(activate)), notifier_(fd, QSocketNotifier::Read, this) {
    connect(&notifier_, &QSocketNotifier::activated, this, &Connection::readAvailable);
  }
  ~Connection() override { ::close(fd_); }

 private:
  void readAvailable() {
    char chunk[4096];
    for (;;) {
      const ssize_t n = ::read(fd_, chunk, sizeof chunk);
      if (n > 0) {
        received_.append(chunk, n);
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      // Nothing more for now (EAGAIN); the end or an error closes the connection below.
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
      finish();
      return;
    }
    const auto end = received_.indexOf('\n');
    if (end < 0) {
      // A peer that sends more than a line without ending it is not one of ours.
      if (received_.size() > kLongestMessage) finish();
      return;
    }
    if (const auto arguments = activationArguments(received_.left(end + 1))) {
      static constexpr char kAnswer[] = "ok\n";
      (void)::send(fd_, kAnswer, sizeof kAnswer - 1, MSG_NOSIGNAL | MSG_DONTWAIT);
      activate_(*arguments);
    }
    finish();
  }
  void finish() {
    notifier_.setEnabled(false);
    deleteLater();
  }

  int fd_;
  std::function<void(const QStringList&)> activate_;
  QSocketNotifier notifier_;
  QByteArray received_;
};

}  // namespace

QString SingleInstanceGuard::defaultSocketPath() {
  // Qt checks that the runtime folder belongs to the user and is private, and makes one when the
  // variable is unset.
  return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) + QStringLiteral("/morvantide.socket");
}

SingleInstanceGuard::SingleInstanceGuard(QString socketPath, QObject* parent)
    : QObject(parent), socketPath_(std::move(socketPath)) {}

SingleInstanceGuard::~SingleInstanceGuard() {
  if (listening_ < 0) return;
  ::close(listening_);
  // The socket goes with the instance that listened on it.
  ::unlink(QFile::encodeName(socketPath_).constData());
}

bool SingleInstanceGuard::handOverOrListen(HandOver request, const QStringList& arguments) {
  // Two starts at the same moment take turns, so only one of them ends up listening.
  // Not the ".lock" file earlier versions wrote with a process id in it: one of those would take
  // this empty file for a lock held by a process it cannot name, and wait for it.
  StartLock lock(socketPath_ + QStringLiteral(".start-lock"));
  if (!lock.take(kLockWait)) qWarning("Could not take the start-up lock; starting anyway.");
  if (handOver(request, arguments)) return true;
  if (!listen()) qWarning("A second start could not reach this instance: %s", std::strerror(errno));
  return false;
}

bool SingleInstanceGuard::handOver(HandOver request, const QStringList& arguments) {
  const auto address = addressOf(QFile::encodeName(socketPath_));
  if (!address) return false;
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return false;
  const auto closing = qScopeGuard([fd] { ::close(fd); });
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0 &&
      !(errno == EAGAIN && waitFor(fd, POLLOUT, kConnectTimeoutMs))) {
    return false;
  }
  // Once connected, an instance is running: even one that does not answer in time is not
  // replaced, since a second instance would only compete with it.
  if (request == HandOver::leaveAsIs) return true;
  const QByteArray message = activationMessage(arguments);
  qsizetype sent = 0;
  while (sent < message.size() && waitFor(fd, POLLOUT, kConnectTimeoutMs)) {
    const ssize_t n = ::send(fd, message.constData() + sent, static_cast<std::size_t>(message.size() - sent), MSG_NOSIGNAL);
    if (n < 0 && errno != EINTR && errno != EAGAIN) break;
    if (n > 0) sent += n;
  }
  if (sent == message.size() && waitFor(fd, POLLIN, kAnswerTimeoutMs)) {
    char answer[8];
    (void)::read(fd, answer, sizeof answer);
  }
  return true;
}

bool SingleInstanceGuard::listen() {
  const QByteArray path = QFile::encodeName(socketPath_);
  // The socket is made under another name and renamed into place once only the user may reach
  // it; a socket file left by an instance that crashed is replaced by the rename.
  const QByteArray made = path + ".new-" + QByteArray::number(::getpid());
  const auto address = addressOf(made);
  if (!address || !addressOf(path)) {
    errno = ENAMETOOLONG;
    return false;
  }
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return false;
  ::unlink(made.constData());
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0 ||
      ::chmod(made.constData(), S_IRUSR | S_IWUSR) != 0 || ::listen(fd, 16) != 0 ||
      ::rename(made.constData(), path.constData()) != 0) {
    const int error = errno;
    ::close(fd);
    ::unlink(made.constData());
    errno = error;
    return false;
  }
  listening_ = fd;
  auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
  connect(notifier, &QSocketNotifier::activated, this, &SingleInstanceGuard::acceptConnections);
  return true;
}

void SingleInstanceGuard::acceptConnections() {
  for (;;) {
    const int fd = ::accept4(listening_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) {
      if (errno == EINTR) continue;
      return;
    }
    new Connection(fd, [this](const QStringList& arguments) { emit activationRequested(arguments); }, this);
  }
}

}  // namespace morvantide::app
