#include "platform/linux/journal_audit_log.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <syslog.h>
#include <systemd/sd-journal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <system_error>

namespace morvantide::platform {
namespace {

// A connected datagram socket to the socket at `path`, or -1 with errno set.
int connectTo(const std::filesystem::path& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.native().size() >= sizeof address.sun_path) {
    errno = ENAMETOOLONG;
    return -1;
  }
  std::memcpy(address.sun_path, path.c_str(), path.native().size());
  const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    const int error = errno;
    ::close(fd);
    errno = error;
    return -1;
  }
  return fd;
}

// The line as syslog(3) sends it: "<PRI>Mmm dd hh:mm:ss IDENTIFIER[PID]: [category] message", at
// info level in the user facility. The month is named in English whatever the user's locale, as
// the logging service reads it.
std::string syslogDatagram(std::string_view category, std::string_view message, pid_t pid) {
  static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%s %2d %02d:%02d:%02d", kMonths[local.tm_mon % 12], local.tm_mday, local.tm_hour,
                local.tm_min, local.tm_sec);
  std::string datagram = "<" + std::to_string(LOG_USER | LOG_INFO) + ">" + stamp + " " + std::string(kLogIdentifier) +
                         "[" + std::to_string(pid) + "]: [" + std::string(category) + "] ";
  datagram += message;
  return datagram;
}

}  // namespace

JournalAuditLog::JournalAuditLog(std::filesystem::path journalSocket, std::filesystem::path syslogSocket, Warning warn)
    : journald_([&] {
        struct ::stat st{};
        return ::stat(journalSocket.c_str(), &st) == 0;
      }()),
      syslogSocket_(std::move(syslogSocket)),
      warn_(std::move(warn)),
      pid_(::getpid()) {}

JournalAuditLog::~JournalAuditLog() {
  if (socket_ >= 0) ::close(socket_);
}

void JournalAuditLog::writeLine(std::string_view category, std::string_view message) {
  if (journald_) {
    const std::string text(message);
    const std::string cat(category);
    const int sent = sd_journal_send("MESSAGE=%s", text.c_str(), "PRIORITY=%d", LOG_INFO, "SYSLOG_IDENTIFIER=%s",
                                     kLogIdentifier.data(), "CATEGORY=%s", cat.c_str(), nullptr);
    if (sent < 0) {
      std::lock_guard lock(mutex_);
      warnOnce("journald", -sent);
    }
    return;
  }
  std::lock_guard lock(mutex_);
  if (unreachable_) return;
  if (const int error = sendToSyslog(syslogDatagram(category, message, pid_)); error != 0) {
    warnOnce(syslogSocket_.string(), error);
  }
}

int JournalAuditLog::sendToSyslog(std::string_view datagram) {
  int error = 0;
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (socket_ < 0) {
      socket_ = connectTo(syslogSocket_);
      if (socket_ < 0) {
        error = errno;
        // No syslog listens here. One that was reached and is restarting is tried again at the
        // next line.
        if (!connected_) unreachable_ = true;
        return error;
      }
      connected_ = true;
    }
    ssize_t sent = 0;
    do {
      sent = ::send(socket_, datagram.data(), datagram.size(), MSG_NOSIGNAL);
    } while (sent < 0 && errno == EINTR);
    if (sent >= 0) return 0;
    error = errno;
    ::close(socket_);
    socket_ = -1;
    // A service that restarted has a new socket: connect to it once more.
    if (error != ECONNREFUSED && error != ENOTCONN) break;
  }
  return error;
}

void JournalAuditLog::warnOnce(const std::string& where, int error) {
  if (warned_) return;
  warned_ = true;
  const std::string text = "Morvantide cannot write its audit log to " + where + ": " +
                           std::error_code(error, std::generic_category()).message() +
                           "; the lines it cannot write are lost.";
  if (warn_) {
    warn_(text);
  } else {
    std::fprintf(stderr, "%s\n", text.c_str());
  }
}

}  // namespace morvantide::platform
