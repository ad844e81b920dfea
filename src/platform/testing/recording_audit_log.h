/*
 * Stores each audit line as a copied category and message pair; readers get full copies taken
 * under the same mutex that writers use.
 */
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "platform/audit_log.h"

namespace morvantide::platform::testing {

// Keeps every audit line in memory, in order.
class RecordingAuditLog final : public AuditLog {
 public:
  struct Line {
    std::string category;
    std::string message;
    // Defaulted equality lets a test compare a whole vector of lines with an expected one.
    bool operator==(const Line&) const = default;
  };

  void writeLine(std::string_view category, std::string_view message) override {
    std::lock_guard lock(mutex_);
    // Copies the views into owned strings, so a line stays valid after the caller's buffers are
    // gone.
    lines_.push_back({std::string(category), std::string(message)});
  }

  std::vector<Line> lines() const {
    std::lock_guard lock(mutex_);
    // Returns a copy, so a test can read while other threads keep writing.
    return lines_;
  }

  // The messages alone, in order.
  std::vector<std::string> messages() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (const auto& line : lines_) out.push_back(line.message);
    return out;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<Line> lines_;
};

}  // namespace morvantide::platform::testing
