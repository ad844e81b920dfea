/*
 * Tests LinuxNetworkStatsReader on a /sys/class/net tree and a scripted run of iw. Only interfaces
 * whose folder holds a "device" link are counted. read() takes the counters, sleeps through the
 * environment, and takes them again. The test rewrites files in onSleep to set the difference. The
 * Wi-Fi name is parsed from the output of "iw dev", with \x escapes turned back into bytes.
 */
#include "services/health/linux/linux_network_stats_reader.h"

#include <gtest/gtest.h>

#include "platform/testing/scripted_command_runner.h"
#include "services/scripted_environment.h"
#include "support/temp_dir.h"

namespace morvantide::services {
namespace {

using morvantide::testing::makeDirectory;
using morvantide::testing::makeSymlink;
using morvantide::testing::writeFile;
using platform::ProcessOutcome;

// Answers every read with a default-constructed Status.
class FirewallUnknown final : public SecurityStatusReader {
 public:
  Status read() const override { return {}; }
};

// An interface as the kernel lists it: a link into /sys/devices, and for hardware a "device" link.
void addInterface(const std::filesystem::path& root, const std::string& name, const std::string& devicePath,
                  bool physical, std::int64_t received, std::int64_t sent) {
  // The class link below resolves to this folder, where the byte counters are kept.
  const auto folder = root / "sys/devices" / devicePath / "net" / name;
  writeFile(folder / "statistics/rx_bytes", std::to_string(received) + "\n");
  writeFile(folder / "statistics/tx_bytes", std::to_string(sent) + "\n");
  // "../.." from net/NAME/device points at the hardware folder devicePath. lo and veth get no such
  // link.
  if (physical) makeSymlink("../..", folder / "device");
  makeDirectory(root / "sys/class/net");
  makeSymlink("../../devices/" + devicePath + "/net/" + name, root / "sys/class/net" / name);
}

TEST(LinuxNetworkStatsReader, OnlyInterfacesBackedByADeviceAreSampled) {
  morvantide::testing::TempDir root;
  addInterface(root.path(), "lo", "virtual", false, 9'000'000, 9'000'000);
  addInterface(root.path(), "veth3f2a1b0", "virtual", false, 8'000'000, 8'000'000);
  addInterface(root.path(), "enp3s0", "pci0000:00/0000:00:1c.0/0000:03:00.0", true, 1000, 500);
  addInterface(root.path(), "wlp2s0", "pci0000:00/0000:00:1c.1/0000:02:00.0", true, 0, 0);

  testing::ScriptedEnvironment env(root / "home");
  platform::testing::ScriptedCommandRunner runner;
  runner.script(LinuxNetworkStatsReader::wifiCommand,
                ProcessOutcome{0, "phy#0\n\tInterface wlp2s0\n\t\tifindex 3\n\t\tssid Caf\\xc3\\xa9 Wi-Fi\n"
                                  "\t\ttype managed\n"});
  const FirewallUnknown security;
  const LinuxNetworkStatsReader reader(KernelFiles(platform::systemFileSystem(), root.path()), runner, security, env);

  // lo and veth are left out even though their counters are far larger.
  EXPECT_EQ(reader.interfaceCounters(),
            (NetworkStatsReader::InterfaceCounters{{"enp3s0", {1000, 500}}, {"wlp2s0", {0, 0}}}));
  // Between the two readings lo gains 90 MB, which must not count, and wlp2s0 receives 2048 bytes.
  env.onSleep = [&] {
    writeFile(root / "sys/devices/virtual/net/lo/statistics/rx_bytes", "99000000\n");
    writeFile(root / "sys/devices/pci0000:00/0000:00:1c.1/0000:02:00.0/net/wlp2s0/statistics/rx_bytes", "2048\n");
  };
  // wlp2s0 is the only counted interface whose counters moved, 0 → 2048 received and 0 sent. Its
  // network name comes from the \xc3\xa9 escape decoded as UTF-8.
  EXPECT_EQ(reader.read(), (NetworkStatsReader::Snapshot{"wlp2s0", 2048, 0, "Café Wi-Fi", std::nullopt}));
  // iw is run once, by its full path.
  EXPECT_EQ(runner.commandLines(), (std::vector<std::vector<std::string>>{{"/usr/sbin/iw", "dev"}}));
}

TEST(LinuxNetworkStatsReader, WifiNameIsTheFirstJoinedNetworkOfIw) {
  struct Case {
    const char* name;
    std::string text;
    std::optional<std::string> network;
  };
  const Case cases[] = {
      {"joined", "phy#0\n\tInterface wlan0\n\t\tssid HomeNet\n", "HomeNet"},
      {"leading blank and backslash escaped", "\t\tssid \\x20Lab\\x5cNet\n", " Lab\\Net"},
      {"not joined", "phy#0\n\tInterface wlan0\n\t\ttype managed\n", std::nullopt},
      {"no wireless interface", "", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(LinuxNetworkStatsReader::ssidFromIw(c.text), c.network);
  }
}

}  // namespace
}  // namespace morvantide::services
