/*
 * Tests the service that runs the scheduled junk scan, either at launch or when forced. A scripted
 * scanner returns items of the sizes a test gives it and records each scan's flags, plus the
 * last-scan date stored when that scan began; this shows whether the date is written before
 * scanning. The fake environment's clock is fixed at kNow, so ages come out exactly. The tests
 * cover the on switch and interval rules, forcing, pairing the full disk access setting with the
 * probe, the notification threshold and text, and the background-launch argument.
 */
#include "engine/cleaning/background_scan_service.h"

#include <gtest/gtest.h>

#include <optional>

#include "platform/defaults_keys.h"
#include "platform/testing/fake_environment.h"
#include "platform/testing/fake_full_disk_access_probe.h"
#include "platform/testing/recording_audit_log.h"
#include "platform/testing/recording_notifier.h"
#include "support/temp_dir.h"

namespace morvantide::engine {
namespace {

using namespace std::chrono_literals;
using platform::DefaultsStore;
using platform::SystemTime;
namespace keys = platform::defaults_keys;

// A junk scanner that finds items of the sizes a test gives it and notes what each scan saw: its
// flags and the stored date of the last scheduled scan at the moment the scan started.
class ScriptedScanner final : public JunkScanBackend {
 public:
  // The store is held by reference, so it must outlive the scanner; the fixture declares it first.
  explicit ScriptedScanner(const DefaultsStore& defaults) : defaults_(defaults) {}

  std::vector<CleanableItem> scan(bool includeSystemWide, bool includeDeep, const CategoryCallback&,
                                  std::stop_token) override {
    scans.push_back({includeSystemWide, includeDeep, defaults_.dateValue(keys::lastBackgroundJunkScanDate)});
    std::vector<CleanableItem> items;
    for (const auto size : sizes) {
      // Each path is numbered by the item's position, taken before the item is added, so the paths
      // read item-0, item-1 and so on.
      items.emplace_back("/home/ann/Library/Caches/item-" + std::to_string(items.size()), CleanCategory::userCaches,
                         size);
    }
    return items;
  }
  // Cleaning is not used by these tests; every item reports blocked.
  CleanOutcome cleanSingle(const CleanableItem&, const CleanRules&) override { return CleanOutcome::blocked; }

  struct Scan {
    bool systemWide;
    bool deep;
    std::optional<SystemTime> storedDateAtStart;
  };
  std::vector<std::int64_t> sizes;
  std::vector<Scan> scans;

 private:
  const DefaultsStore& defaults_;
};

// Each stored date is derived by subtracting an age from this fixed clock value.
const SystemTime kNow = SystemTime(1'780'000'000s);
constexpr std::string_view kScanEnding =
    " in your home folder. Open Smart Clean to review — nothing is deleted automatically.";

class BackgroundScanServiceTest : public ::testing::Test {
 protected:
  // The clock is set before any test body runs, so every scan and stored date sees kNow.
  BackgroundScanServiceTest() { environment_.setNow(kNow); }

  morvantide::testing::TempDir home_;
  platform::testing::FakeEnvironment environment_{home_.path()};
  DefaultsStore defaults_{platform::systemFileSystem(), platform::defaultsFileIn(environment_.configHome())};
  ScriptedScanner scanner_{defaults_};
  platform::testing::RecordingAuditLog log_;
  ScanCoordinator coordinator_{scanner_, environment_, log_};
  platform::testing::FakeFullDiskAccessProbe probe_;
  FullDiskAccessChecker fullDiskAccess_{defaults_, probe_};
  platform::testing::RecordingNotifier notifier_;
  // Declared last, after everything it is given by reference.
  BackgroundScanService service_{defaults_, environment_, coordinator_, fullDiskAccess_, notifier_};
};

// One row: the stored settings (none: never set), the age of the last scheduled scan (none: never
// scanned; negative: a date in the future), the items' sizes, and what must happen.
struct DueCase {
  const char* name;
  std::optional<bool> autoScan;
  std::optional<std::int64_t> intervalDays;
  std::optional<std::chrono::nanoseconds> lastScanAge;
  bool scans;
};

TEST_F(BackgroundScanServiceTest, RunsOnlyWhenSwitchedOnAndTheIntervalHasPassed) {
  // The rows show the rules. An interval below 1 day counts as 1, and an unset interval is 7 days.
  // A scan is due once the age reaches the interval exactly. A date in the future is not due. An
  // interval of the largest int64 is not due even after 100,000 days.
  const DueCase cases[] = {
      {"never switched on", std::nullopt, 1, std::nullopt, false},
      {"switched off", false, 1, std::nullopt, false},
      {"never scanned", true, 1, std::nullopt, true},
      {"1 day, 23 hours ago", true, 1, 23h, false},
      {"1 day, exactly 24 hours ago", true, 1, 24h, true},
      {"1 day, 24 hours less a nanosecond", true, 1, 24h - 1ns, false},
      {"0 days counts as 1, 23 hours ago", true, 0, 23h, false},
      {"0 days counts as 1, 24 hours ago", true, 0, 24h, true},
      {"-3 days counts as 1, 24 hours ago", true, -3, 24h, true},
      {"-3 days counts as 1, 1 hour ago", true, -3, 1h, false},
      {"unset interval is 7 days, 6 days 23 hours ago", true, std::nullopt, 7 * 24h - 1h, false},
      {"unset interval is 7 days, exactly 7 days ago", true, std::nullopt, 7 * 24h, true},
      {"30 days, 29 days ago", true, 30, 29 * 24h, false},
      {"a date 1 hour in the future", true, 1, -1h, false},
      {"an absurd interval", true, std::numeric_limits<std::int64_t>::max(), 100'000 * 24h, false},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    // All three keys are cleared on each row so nothing carries over; the result of remove is
    // ignored because the key may be absent.
    for (const auto key : {keys::autoScanEnabled, keys::autoScanIntervalDays, keys::lastBackgroundJunkScanDate}) {
      (void)defaults_.remove(key);
    }
    if (row.autoScan) (void)defaults_.set(keys::autoScanEnabled, *row.autoScan);
    if (row.intervalDays) (void)defaults_.set(keys::autoScanIntervalDays, *row.intervalDays);
    std::optional<SystemTime> stored;
    // A negative age gives a date after kNow.
    if (row.lastScanAge) stored = kNow - *row.lastScanAge;
    if (stored) (void)defaults_.set(keys::lastBackgroundJunkScanDate, *stored);
    const auto scansBefore = scanner_.scans.size();

    service_.runOnLaunchIfNeeded();

    EXPECT_EQ(scanner_.scans.size() - scansBefore, row.scans ? 1u : 0u);
    // When a scan runs the date becomes kNow; otherwise it stays as stored, or stays absent.
    EXPECT_EQ(defaults_.dateValue(keys::lastBackgroundJunkScanDate), row.scans ? kNow : stored);
  }
}

TEST_F(BackgroundScanServiceTest, ForceSkipsTheIntervalButNeverTheSwitch) {
  (void)defaults_.set(keys::lastBackgroundJunkScanDate, kNow - 1h);
  // Forcing with the switch unset still scans nothing and leaves the date alone.
  service_.runScheduledScan(true);
  EXPECT_TRUE(scanner_.scans.empty());
  EXPECT_EQ(defaults_.dateValue(keys::lastBackgroundJunkScanDate), kNow - 1h);

  (void)defaults_.set(keys::autoScanEnabled, true);
  service_.runScheduledScan(true);
  EXPECT_EQ(scanner_.scans.size(), 1u);
  EXPECT_EQ(defaults_.dateValue(keys::lastBackgroundJunkScanDate), kNow);
}

TEST_F(BackgroundScanServiceTest, StoresTheDateBeforeScanningAndScansFreshHomeOnly) {
  (void)defaults_.set(keys::autoScanEnabled, true);
  // A cached scan of the same flags must not be served: the scheduled scan forces a new one.
  (void)coordinator_.junkScan();
  ASSERT_EQ(scanner_.scans.size(), 1u);

  service_.runOnLaunchIfNeeded();  // nothing found: the date is stored all the same
  ASSERT_EQ(scanner_.scans.size(), 2u);
  // The date already read kNow when the scan began, so it was stored before scanning.
  EXPECT_EQ(scanner_.scans[1].storedDateAtStart, kNow);
  EXPECT_FALSE(scanner_.scans[1].systemWide);
  EXPECT_FALSE(scanner_.scans[1].deep);
  // The full disk access setting is unset here, so the probe is never asked.
  EXPECT_EQ(probe_.calls(), 0);  // the setting is off, so the probe is not asked
  EXPECT_TRUE(notifier_.posted().empty());
}

TEST_F(BackgroundScanServiceTest, ScansSystemWideOnlyWithTheSettingAndTheProbeTogether) {
  (void)defaults_.set(keys::autoScanEnabled, true);
  // Only the row where both the setting and the probe are true gives a system-wide scan.
  const std::array<std::pair<bool, bool>, 3> settingAndProbe{{{true, false}, {false, true}, {true, true}}};
  for (const auto& [setting, granted] : settingAndProbe) {
    (void)defaults_.set(keys::fullDiskAccessEnabled, setting);
    probe_.setGranted(granted);
    service_.runScheduledScan(true);
    EXPECT_EQ(scanner_.scans.back().systemWide, setting && granted);
  }
}

struct NotifyCase {
  const char* name;
  std::optional<bool> notifyAfterScan;
  std::vector<std::int64_t> sizes;
  std::optional<std::string> body;  // none: nothing posted
};

TEST_F(BackgroundScanServiceTest, AnnouncesAFindOfAtLeast250MillionBytesWhenNotificationsAreOn) {
  // A notice is posted from 250,000,000 bytes upward, and an unset setting counts as on. The total
  // is formatted like file sizes, so 1,200 items of 1,000,000 bytes read "1.2 GB". The item count
  // has no separators, and one item reads "item" in the singular.
  const NotifyCase cases[] = {
      {"249,999,999 bytes", true, {249'999'999}, std::nullopt},
      {"250,000,000 bytes", true, {250'000'000}, "250 MB across 1 item" + std::string(kScanEnding)},
      {"unset setting reads as on", std::nullopt, {100'000'000, 150'000'000}, "250 MB across 2 items" + std::string(kScanEnding)},
      {"switched off", false, {300'000'000}, std::nullopt},
      {"3 items, 300,000,000 bytes", true, {100'000'000, 150'000'000, 50'000'000},
       "300 MB across 3 items" + std::string(kScanEnding)},
      {"1,200 small items without separators", true, std::vector<std::int64_t>(1'200, 1'000'000),
       "1.2 GB across 1200 items" + std::string(kScanEnding)},
      {"nothing found", true, {}, std::nullopt},
  };
  (void)defaults_.set(keys::autoScanEnabled, true);
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    (void)defaults_.remove(keys::notifyAfterScan);
    if (row.notifyAfterScan) (void)defaults_.set(keys::notifyAfterScan, *row.notifyAfterScan);
    scanner_.sizes = row.sizes;
    // A fresh notifier and service for each row means posted() holds only this row's notice, while
    // the coordinator and defaults are shared.
    platform::testing::RecordingNotifier notifier;
    BackgroundScanService service(defaults_, environment_, coordinator_, fullDiskAccess_, notifier);
    service.runScheduledScan(true);
    const auto posted = notifier.posted();
    if (!row.body) {
      EXPECT_TRUE(posted.empty());
      continue;
    }
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0], (platform::Notification{"background-junk-scan", "Morvantide found reclaimable space",
                                                 *row.body, true}));
  }
}

TEST_F(BackgroundScanServiceTest, TheBackgroundScanArgumentSuppressesTheLaunchScan) {
  (void)defaults_.set(keys::autoScanEnabled, true);
  // The single-dash argument marks a background launch, so the launch scan is skipped and no date
  // is stored.
  environment_.setArguments({"/usr/bin/morvantide", "-background-scan"});
  EXPECT_TRUE(service_.isBackgroundLaunch());
  service_.runOnLaunchIfNeeded();
  EXPECT_TRUE(scanner_.scans.empty());
  EXPECT_FALSE(defaults_.dateValue(keys::lastBackgroundJunkScanDate));

  environment_.setArguments({"/usr/bin/morvantide", "--background-scan"});
  EXPECT_TRUE(service_.isBackgroundLaunch());
  // Three dashes and a longer name do not match, so the launch scan runs.
  environment_.setArguments({"/usr/bin/morvantide", "---background-scan", "-background-scanner"});
  EXPECT_FALSE(service_.isBackgroundLaunch());
  service_.runOnLaunchIfNeeded();
  EXPECT_EQ(scanner_.scans.size(), 1u);
}

}  // namespace
}  // namespace morvantide::engine
