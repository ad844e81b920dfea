#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/command_runner.h"

namespace morvantide::platform {

// The names of a program's extended attributes, where a download's quarantine mark shows.
class QuarantineProbe {
 public:
  virtual ~QuarantineProbe() = default;
  // The attribute names, one per line as `xattr` prints them; none when they cannot be listed.
  virtual std::optional<std::string> attributeNames(const std::filesystem::path& program) const = 0;
};

// Asks "/usr/bin/xattr" with the program's path as its one argument; a failed or unstartable
// run gives none.
class XattrCommandQuarantineProbe final : public QuarantineProbe {
 public:
  explicit XattrCommandQuarantineProbe(const CommandRunner& runner) : runner_(runner) {}
  std::optional<std::string> attributeNames(const std::filesystem::path& program) const override;

 private:
  const CommandRunner& runner_;
};

}  // namespace morvantide::platform
