/*
 * Tests LinuxSecurityStatusReader on /proc, /sys and /etc trees. Encryption follows the root
 * device down to any dm-crypt layer, and the firewall state comes from /etc/ufw/ufw.conf. In every
 * case the first field is empty and the last is false.
 */
#include "services/health/linux/linux_security_status_reader.h"

#include <gtest/gtest.h>

#include <functional>

#include "block_device_fixtures.h"

namespace morvantide::services {
namespace {

namespace layouts = testing::block_devices;
using Path = std::filesystem::path;
using Status = SecurityStatusReader::Status;

// Linux has no app verification: every status says so rather than leaving its state unknown.
TEST(LinuxSecurityStatusReader, EncryptionFollowsTheRootDeviceAndTheFirewallOnlyEverReadsAsOn) {
  struct Case {
    const char* name;
    std::function<void(const Path&)> layout;
    std::optional<std::string> ufwConf;
    Status status;
  };
  // ENABLED=no gives an empty firewall state, not false, the same as having no ufw.conf. An
  // overlay root, with no block device, leaves encryption empty rather than false.
  const Case cases[] = {
      {"LVM on LUKS, ufw enabled", layouts::rootOnLvmOnLuks, "# /etc/ufw/ufw.conf\nENABLED=yes\nLOGLEVEL=low\n",
       {std::nullopt, true, true, false}},
      {"a plain partition, ufw installed but off",
       [](const Path& root) { layouts::rootOnSataPartition(root, "0"); }, "ENABLED=no\n",
       {std::nullopt, false, std::nullopt, false}},
      {"a container without ufw", layouts::rootOnOverlay, std::nullopt, {std::nullopt, std::nullopt, std::nullopt, false}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    morvantide::testing::TempDir root;
    c.layout(root.path());
    // ufw.conf is written only for cases that give one.
    if (c.ufwConf) morvantide::testing::writeFile(root / "etc/ufw/ufw.conf", *c.ufwConf);
    const LinuxSecurityStatusReader reader(KernelFiles(platform::systemFileSystem(), root.path()));
    EXPECT_EQ(reader.read(), c.status);
  }
}

}  // namespace
}  // namespace morvantide::services
