#pragma once

#include <string_view>

namespace morvantide::platform {

// Where the application's audit lines go (the cleaning log): the system journal under the
// identifier com.brellowfield.morvantide, with a category field, at info level.
class AuditLog {
 public:
  virtual ~AuditLog() = default;
  // Writes one line under `category`. Never fails from the caller's point of view.
  virtual void write(std::string_view category, std::string_view message) = 0;
};

inline constexpr std::string_view kLogIdentifier = "com.brellowfield.morvantide";

}  // namespace morvantide::platform
