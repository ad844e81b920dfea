#pragma once

#include <string_view>

#include "core/utf8.h"

namespace morvantide::platform {

// Where the application's audit lines go (the cleaning log): the system journal under the
// identifier com.brellowfield.morvantide, with a category field, at info level.
class AuditLog {
 public:
  virtual ~AuditLog() = default;
  // Writes one line under `category`. Never fails from the caller's point of view. A byte that is
  // no UTF-8 (a file name from an old archive) is written as "\xHH": the journal keeps a message
  // that is not UTF-8 as data that its readers show as a blob, and the line would say nothing.
  void write(std::string_view category, std::string_view message) {
    writeLine(category, escapingInvalidUtf8(message));
  }

 protected:
  // Writes one line of UTF-8 under `category`.
  virtual void writeLine(std::string_view category, std::string_view message) = 0;
};

inline constexpr std::string_view kLogIdentifier = "com.brellowfield.morvantide";

}  // namespace morvantide::platform
