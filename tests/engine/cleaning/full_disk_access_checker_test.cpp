/*
 * Checks FullDiskAccessChecker, which reads the fullDiskAccessEnabled setting from a DefaultsStore
 * and asks a permission probe. Scanning counts as active only when the setting is the boolean true
 * and the probe grants access. The probe is asked only once the setting is on, and nothing is
 * cached, so each call reads both again. isGranted reports the probe's answer whatever the setting
 * holds.
 */
#include "engine/cleaning/full_disk_access_checker.h"

#include <gtest/gtest.h>

#include <optional>

#include "platform/defaults_keys.h"
#include "platform/testing/fake_full_disk_access_probe.h"
#include "support/temp_dir.h"

namespace morvantide::engine {
namespace {

using morvantide::testing::TempDir;
using platform::DefaultsValue;
using platform::defaults_keys::fullDiskAccessEnabled;
using platform::testing::FakeFullDiskAccessProbe;

TEST(FullDiskAccessChecker, NeedsTheSettingAndThePermissionAndAsksTheProbeOnlyWhenOn) {
  struct Case {
    const char* what;
    std::optional<DefaultsValue> setting;  // none: never written
    bool granted;
    bool active;
    int probeCalls;
  };
  const Case cases[] = {
      {"never written, granted", std::nullopt, true, false, 0},
      {"off, granted", DefaultsValue{false}, true, false, 0},
      {"stored with another type", DefaultsValue{std::string("true")}, true, false, 0},
      {"on, not granted", DefaultsValue{true}, false, false, 1},
      {"on, granted", DefaultsValue{true}, true, true, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh folder for each case, so no setting carries over.
    TempDir dir;
    platform::DefaultsStore defaults(platform::systemFileSystem(), dir / "defaults.json");
    if (c.setting) {
      ASSERT_TRUE(defaults.set(fullDiskAccessEnabled, *c.setting));
    }
    FakeFullDiskAccessProbe probe(c.granted);
    FullDiskAccessChecker checker(defaults, probe);
    EXPECT_EQ(checker.isActiveForScanning(), c.active);
    // Counted before isGranted, which asks the probe for itself.
    EXPECT_EQ(probe.calls(), c.probeCalls);
    EXPECT_EQ(checker.isGranted(), c.granted);
  }
}

TEST(FullDiskAccessChecker, EveryAnswerIsReadAfresh) {
  TempDir dir;
  platform::DefaultsStore defaults(platform::systemFileSystem(), dir / "defaults.json");
  FakeFullDiskAccessProbe probe(true);
  FullDiskAccessChecker checker(defaults, probe);
  // With the setting unset the answer is false, and the probe is not asked.
  EXPECT_FALSE(checker.isActiveForScanning());
  ASSERT_TRUE(defaults.set(fullDiskAccessEnabled, true));
  EXPECT_TRUE(checker.isActiveForScanning());
  probe.setGranted(false);
  EXPECT_FALSE(checker.isActiveForScanning());
  // One call after the setting was turned on and one after the grant was withdrawn; the first
  // check made none.
  EXPECT_EQ(probe.calls(), 2);
}

}  // namespace
}  // namespace morvantide::engine
