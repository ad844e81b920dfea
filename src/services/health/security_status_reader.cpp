/*
 * Turns the output of three system tools into the Security screen's flags. The static parsers map
 * each tool's text to on, off or absent. The macOS reader starts all three commands at once
 * through its runner and hands each result to its parser, so a tool that gives no text leaves only
 * its own flag absent.
 */
#include "services/health/security_status_reader.h"

#include <future>

#include "services/parsers/text_fields.h"

namespace morvantide::services {

std::optional<bool> SecurityStatusReader::gatekeeperFromOutput(const std::optional<std::string>& output) {
  if (!output) return std::nullopt;
  return output->find("assessments enabled") != std::string::npos;
}

std::optional<bool> SecurityStatusReader::fileVaultFromOutput(const std::optional<std::string>& output) {
  if (!output) return std::nullopt;
  return output->find("FileVault is On") != std::string::npos;
}

std::optional<bool> SecurityStatusReader::firewallFromOutput(const std::optional<std::string>& output) {
  if (!output) return std::nullopt;
  // Trimming lets the tool's trailing newline still parse, e.g. "2\n" gives 2, which is on, while
  // "0\n" gives off.
  const auto state = text::parseInt64(text::trim(*output, " \t\n\r\v\f"));
  if (!state) return std::nullopt;
  return *state > 0;
}

SecurityStatusReader::Status MacSecurityStatusReader::read() const {
  const auto run = [this](const platform::CommandLine& command) {
    return std::async(std::launch::async, [this, &command] { return runner_.run(command); });
  };
  auto gatekeeper = run(gatekeeperCommand);
  auto fileVault = run(fileVaultCommand);
  auto firewall = run(firewallCommand);
  Status status;
  // Each get() waits only for its own tool, and all three are already running, so the read takes
  // about as long as the slowest tool.
  status.gatekeeperEnabled = gatekeeperFromOutput(gatekeeper.get());
  status.fileVaultEnabled = fileVaultFromOutput(fileVault.get());
  status.firewallEnabled = firewallFromOutput(firewall.get());
  return status;
}

}  // namespace morvantide::services
