#include "platform/linux/journal_audit_log.h"

#include <sys/stat.h>
#include <syslog.h>
#include <systemd/sd-journal.h>

#include <string>

namespace morvantide::platform {

JournalAuditLog::JournalAuditLog() {
  struct ::stat st{};
  journald_ = ::stat("/run/systemd/journal/socket", &st) == 0;
  if (!journald_) ::openlog(kLogIdentifier.data(), LOG_PID, LOG_USER);
}

void JournalAuditLog::writeLine(std::string_view category, std::string_view message) {
  const std::string text(message);
  const std::string cat(category);
  if (journald_) {
    sd_journal_send("MESSAGE=%s", text.c_str(), "PRIORITY=%d", LOG_INFO, "SYSLOG_IDENTIFIER=%s", kLogIdentifier.data(),
                    "CATEGORY=%s", cat.c_str(), nullptr);
  } else {
    ::syslog(LOG_INFO, "[%s] %s", cat.c_str(), text.c_str());
  }
}

}  // namespace morvantide::platform
