#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "platform/command_runner.h"
#include "platform/environment.h"
#include "services/health/security_status_reader.h"

namespace morvantide::services {

// The Network screen's snapshot: the interface that carried the most traffic during a one-second
// sample and its rates, the joined Wi-Fi network and the firewall state. No state of its own; the
// two sources below say where the counters and the Wi-Fi name come from.
class NetworkStatsReader {
 public:
  struct Snapshot {
    // The busiest interface; absent when no interface was in both samples.
    std::optional<std::string> interfaceName;
    // Bytes received and sent during the sample; 0 without an interface.
    double bytesInPerSecond = 0;
    double bytesOutPerSecond = 0;
    // The joined Wi-Fi network; absent when none is reported.
    std::optional<std::string> wifiNetworkName;
    std::optional<bool> firewallEnabled;

    bool operator==(const Snapshot&) const = default;
  };

  // An interface's byte counters.
  struct Counters {
    std::int64_t received = 0;
    std::int64_t sent = 0;

    bool operator==(const Counters&) const = default;
  };
  // Counters by interface name, in name order.
  using InterfaceCounters = std::map<std::string, Counters, std::less<>>;

  struct PrimaryInterface {
    std::string name;
    double inDelta = 0;
    double outDelta = 0;

    bool operator==(const PrimaryInterface&) const = default;
  };

  static constexpr std::chrono::seconds sampleInterval{1};

  NetworkStatsReader(const SecurityStatusReader& security, const platform::Environment& env)
      : security_(security), env_(env) {}
  virtual ~NetworkStatsReader() = default;

  // Samples the counters, sleeps one second (counting suspended time; a stop ends the sleep and
  // the reading goes on), samples again, then reads the Wi-Fi name and the firewall state. The
  // differences are taken as per-second rates.
  Snapshot read(std::stop_token stop = {}) const;

  // The counters of the interfaces that count.
  virtual InterfaceCounters interfaceCounters() const = 0;
  // The name of the joined Wi-Fi network.
  virtual std::optional<std::string> wifiNetworkName() const = 0;

  // The interface of the second sample, also present in the first, whose received plus sent
  // difference is largest (differences are signed, not clamped); on equal totals the first in
  // name order stays. None when no name is in both.
  static std::optional<PrimaryInterface> primaryInterface(const InterfaceCounters& before,
                                                          const InterfaceCounters& after);

 private:
  const SecurityStatusReader& security_;
  const platform::Environment& env_;
};

// The macOS source: "netstat -ib" for the "en" interfaces, the system profiler for Wi-Fi.
class MacNetworkStatsReader final : public NetworkStatsReader {
 public:
  inline static const platform::CommandLine countersCommand{"/usr/sbin/netstat", {"-ib"}};
  inline static const platform::CommandLine wifiCommand{"/usr/sbin/system_profiler", {"SPAirPortDataType"}};

  MacNetworkStatsReader(const platform::CommandRunner& runner, const SecurityStatusReader& security,
                        const platform::Environment& env)
      : NetworkStatsReader(security, env), runner_(runner) {}

  InterfaceCounters interfaceCounters() const override;
  std::optional<std::string> wifiNetworkName() const override;

  // The counter table: after the heading line, lines split at blanks (tabs do not separate) with
  // at least 10 fields and a name beginning with "en"; fields 6 and 9 are the received and sent
  // bytes. A later line of an interface replaces an earlier one.
  static InterfaceCounters parseNetstat(std::string_view text);
  // The line after "Current Network Information:", trimmed of blanks and then of colons; absent
  // without the heading or without a line after it, empty when that line holds nothing else.
  static std::optional<std::string> wifiNameFromProfiler(std::string_view text);

 private:
  const platform::CommandRunner& runner_;
};

}  // namespace morvantide::services
