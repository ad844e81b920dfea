#pragma once

#include "platform/audit_log.h"

namespace morvantide::platform {

// Sends audit lines to journald (SYSLOG_IDENTIFIER=com.brellowfield.morvantide, CATEGORY=...,
// PRIORITY=info), or to syslog under the same identifier when journald is not running.
class JournalAuditLog final : public AuditLog {
 public:
  JournalAuditLog();

 private:
  void writeLine(std::string_view category, std::string_view message) override;

  bool journald_;
};

}  // namespace morvantide::platform
