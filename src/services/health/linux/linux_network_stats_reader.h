#pragma once

#include "platform/command_runner.h"
#include "services/health/linux/kernel_files.h"
#include "services/health/network_stats_reader.h"

namespace morvantide::services {

// The Linux source: the byte counters of the physical interfaces under /sys/class/net (an
// interface backed by a device; loopback, bridges, veth and tunnels have none), and the Wi-Fi
// network that "iw dev" reports, when iw is installed.
class LinuxNetworkStatsReader final : public NetworkStatsReader {
 public:
  inline static const platform::CommandLine wifiCommand{"/usr/sbin/iw", {"dev"}};

  LinuxNetworkStatsReader(KernelFiles files, const platform::CommandRunner& runner,
                          const SecurityStatusReader& security, const platform::Environment& env)
      : NetworkStatsReader(security, env), files_(std::move(files)), runner_(runner) {}

  InterfaceCounters interfaceCounters() const override;
  std::optional<std::string> wifiNetworkName() const override;

  // The first "ssid" of iw's listing of interfaces, its "\xHH" escapes decoded; absent when no
  // interface is joined to a network.
  static std::optional<std::string> ssidFromIw(std::string_view text);

 private:
  KernelFiles files_;
  const platform::CommandRunner& runner_;
};

}  // namespace morvantide::services
