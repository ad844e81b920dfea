#include "app/app.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/defaults_keys.h"
#include "support/app_fixture.h"

namespace morvantide::app {
namespace {

namespace keys = platform::defaults_keys;

struct ArgumentCase {
  std::vector<std::string> arguments;
  bool scheduledScan;
};

TEST(LaunchSequence, OnlyTheExactArgumentSkipsTheScheduledScanAndTheDigestAlwaysRuns) {
  const std::vector<ArgumentCase> cases{
      {{"morvantide"}, true},
      {{"morvantide", "-background-scan"}, false},
      {{"morvantide", "--open", "-background-scan"}, false},
      {{"morvantide", "--background-scan"}, true},
      {{"morvantide", "-background-scan=1"}, true},
      {{"morvantide", "-background-scanner"}, true},
      {{"morvantide", "-Background-scan"}, true},
  };
  for (const auto& c : cases) {
    morvantide::testing::AppFixture fixture(c.arguments);
    auto& defaults = fixture.services().defaults();
    ASSERT_TRUE(defaults.set(keys::autoScanEnabled, true));
    runLaunchSequence(fixture.services().trashDigest(), fixture.services().backgroundScan(), {});
    const std::string name = c.arguments.back();
    EXPECT_EQ(fixture.notifier().authorizationRequests(), 1) << name;
    EXPECT_TRUE(defaults.dateValue(keys::trashDigestLastCheckDate)) << name;
    EXPECT_EQ(defaults.dateValue(keys::lastBackgroundJunkScanDate).has_value(), c.scheduledScan) << name;
  }
}

TEST(LaunchSequence, AStoppedSequenceEndsBeforeItsNextStep) {
  morvantide::testing::AppFixture fixture;
  ASSERT_TRUE(fixture.services().defaults().set(keys::autoScanEnabled, true));
  std::stop_source stop;
  stop.request_stop();
  runLaunchSequence(fixture.services().trashDigest(), fixture.services().backgroundScan(), stop.get_token());
  EXPECT_FALSE(fixture.services().defaults().dateValue(keys::trashDigestLastCheckDate));
  EXPECT_FALSE(fixture.services().defaults().dateValue(keys::lastBackgroundJunkScanDate));
}

}  // namespace
}  // namespace morvantide::app
