#pragma once

#include <optional>
#include <string>

#include "platform/command_runner.h"

namespace morvantide::services {

// Three system protections for the Security screen: app verification (Gatekeeper), disk
// encryption (FileVault) and the firewall. No state; a reading never fails.
class SecurityStatusReader {
 public:
  // Each flag is absent when its state cannot be read.
  struct Status {
    std::optional<bool> gatekeeperEnabled;
    std::optional<bool> fileVaultEnabled;
    // On in any of its modes.
    std::optional<bool> firewallEnabled;
    // Whether the system verifies the apps it opens at all; where it does not, there is no state
    // to read and gatekeeperEnabled stays absent.
    bool hasAppVerification = true;

    bool operator==(const Status&) const = default;
  };

  virtual ~SecurityStatusReader() = default;

  virtual Status read() const = 0;

  // "spctl --status": true exactly when the text contains "assessments enabled"; absent without
  // text.
  static std::optional<bool> gatekeeperFromOutput(const std::optional<std::string>& output);
  // "fdesetup status": true exactly when the text contains "FileVault is On"; absent without text.
  static std::optional<bool> fileVaultFromOutput(const std::optional<std::string>& output);
  // The firewall's "globalstate": the trimmed text as an integer, on when above 0; absent without
  // text, for an empty text (the key does not exist) and for a text that is not a number.
  static std::optional<bool> firewallFromOutput(const std::optional<std::string>& output);
};

// The macOS reader: its three tools run at the same time.
class MacSecurityStatusReader final : public SecurityStatusReader {
 public:
  inline static const platform::CommandLine gatekeeperCommand{"/usr/sbin/spctl", {"--status"}};
  inline static const platform::CommandLine fileVaultCommand{"/usr/bin/fdesetup", {"status"}};
  inline static const platform::CommandLine firewallCommand{
      "/usr/bin/defaults", {"read", "/Library/Preferences/com.apple.alf", "globalstate"}};

  explicit MacSecurityStatusReader(const platform::CommandRunner& runner) : runner_(runner) {}

  Status read() const override;

 private:
  const platform::CommandRunner& runner_;
};

}  // namespace morvantide::services
