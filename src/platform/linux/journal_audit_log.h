#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/audit_log.h"

namespace morvantide::platform {

// Sends audit lines to journald (SYSLOG_IDENTIFIER=com.brellowfield.morvantide, CATEGORY=...,
// PRIORITY=info), or, when journald is not running, to the syslog socket under the same identifier,
// as syslog(3) writes them. The syslog socket is connected once and kept open. Where the lines
// cannot go, it says so once, naming where, rather than trying again for every line: a syslog
// socket never reached is not tried again while the process runs; one reached before and lost
// (the logging service restarting) is tried again at the next line.
class JournalAuditLog final : public AuditLog {
 public:
  // Hears, once, that and where lines cannot be written.
  using Warning = std::function<void(std::string_view)>;

  // `journalSocket` is journald's socket, whose presence says it runs; `syslogSocket` is where
  // lines go otherwise. The warning goes to standard error unless `warn` takes it.
  explicit JournalAuditLog(std::filesystem::path journalSocket = "/run/systemd/journal/socket",
                           std::filesystem::path syslogSocket = "/dev/log", Warning warn = {});
  ~JournalAuditLog() override;
  JournalAuditLog(const JournalAuditLog&) = delete;
  JournalAuditLog& operator=(const JournalAuditLog&) = delete;

 private:
  void writeLine(std::string_view category, std::string_view message) override;
  // Sends one line to the syslog socket, connecting first when there is no connection, and once
  // more when the connection was lost (the logging service restarted); the error when it cannot.
  // A socket that could never be connected to makes it unreachable_.
  int sendToSyslog(std::string_view datagram);
  // Says once that lines cannot be written to `where`, and why.
  void warnOnce(const std::string& where, int error);

  const bool journald_;
  const std::filesystem::path syslogSocket_;
  const Warning warn_;
  // The process that writes, named in every syslog line.
  const pid_t pid_;
  // Lines come from every worker; the connection and what was learned of it are shared.
  std::mutex mutex_;
  int socket_ = -1;
  // The syslog socket could not be reached: lines are dropped from then on.
  bool unreachable_ = false;
  // The syslog socket was reached once.
  bool connected_ = false;
  bool warned_ = false;
};

}  // namespace morvantide::platform
