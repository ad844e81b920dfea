/*
 * Tests SmartScanOrchestrator::run, which drives six phases in a fixed order and reports each
 * phase through a callback before doing that phase's work. It calls each engine with fixed
 * thresholds and gathers junk, Mail, Downloads, malware, large-file and launch-item results into
 * one SmartScanResult. The fixture supplies recording fake engines over a fake clock and a
 * ScanCoordinator backed by a scripted junk backend. With these, tests check call order, stopping
 * mid-scan, safe-mode age filtering and joining a junk scan already under way. Further tests run
 * the real engines over a Linux home, check the result's byte totals at the int64 limit, and check
 * the phase status texts.
 */
#include "app/smart_scan_orchestrator.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <future>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

#include "platform/testing/fake_desktop_session.h"
#include "platform/testing/fake_environment.h"
#include "platform/testing/recording_audit_log.h"
#include "support/app_fixture.h"
#include "support/linux_home.h"
#include "support/scripted_junk_backend.h"
#include "support/temp_dir.h"

namespace morvantide::app {
namespace {

using namespace std::chrono_literals;
using engine::CleanableItem;
using engine::CleanCategory;
using Items = std::vector<CleanableItem>;
using morvantide::testing::Held;
using morvantide::testing::ScriptedJunkBackend;

// Engines that note every call with its arguments, in one log with the phases reported, and move
// the clock on by a minute each, so that a result's date tells the start from the end.
class SmartScanOrchestratorTest : public ::testing::Test {
 protected:
  // Each engine lambda records its call with its arguments and returns the fixture's current
  // canned list. A test can therefore change mail_, downloads_ and the rest before calling run.
  // Junk goes through the shared coordinator_, so it leaves no entry of its own.
  SmartScanEngines engines() {
    auto engines = SmartScanEngines{
        .fileSystem = platform::systemFileSystem(),
        .environment = env_,
        .scanCoordinator = coordinator_,
        .mailAttachments =
            [this](std::int64_t minBytes, std::stop_token) {
              note("mail " + std::to_string(minBytes));
              return mail_;
            },
        .downloadsClutter =
            [this](std::int64_t minBytes, int olderThanDays, std::stop_token) {
              note("downloads " + std::to_string(minBytes) + " " + std::to_string(olderThanDays));
              return downloads_;
            },
        .malwareScan =
            [this] {
              note("malware");
              return findings_;
            },
        .largestFiles =
            [this](std::int64_t minSizeBytes, std::size_t limit, std::stop_token) {
              note("large files " + std::to_string(minSizeBytes) + " " + std::to_string(limit));
              return largeFiles_;
            },
        .launchItemCount =
            [this] {
              note("launch items");
              return std::int64_t{3};
            },
        .makeItemOwners =
            [this] {
              return std::make_unique<engine::ItemOwners>(
                  engine::linuxLayout(), engine::BaseFolders::of(platform::systemFileSystem(), env_, engine::linuxLayout()),
                  desktop_);
            },
    };
    // A null mailAttachments engine is how the orchestrator learns there is no Mail folder. The
    // test further down shows the whole Mail phase is then skipped.
    if (!looksForMail_) engines.mailAttachments = nullptr;
    return engines;
  }

  // Phase reports go into the same calls_ log as engine calls, so one vector shows how phases and
  // calls interleave. stopIn raises the stop from inside the phase callback.
  SmartScanResult run(bool includeSystemWide, bool safeMode, std::optional<SmartScanPhase> stopIn = std::nullopt) {
    std::stop_source stop;
    return SmartScanOrchestrator::run(
        engines(), includeSystemWide, safeMode,
        [&](SmartScanPhase phase) {
          calls_.push_back("phase " + std::string(rawValue(phase)));
          // A stop asked for as a phase begins is a stop during that phase's work.
          if (phase == stopIn) stop.request_stop();
        },
        stop.get_token());
  }

  // Moving the clock one minute per engine call makes the end time differ from the start time. It
  // also gives each list's safe-mode filter a different "now".
  void note(std::string call) {
    calls_.push_back(std::move(call));
    env_.advance(1min);
  }

  morvantide::testing::TempDir dir_;
  platform::testing::FakeEnvironment env_{dir_ / "home"};
  platform::testing::RecordingAuditLog log_;
  ScriptedJunkBackend junk_;
  // Shared by the engines and by tests that start their own junk scan through it, so the two can
  // meet on one backend scan.
  engine::ScanCoordinator coordinator_{junk_, env_, log_};
  platform::testing::FakeDesktopSession desktop_;
  std::vector<std::string> calls_;
  bool looksForMail_ = true;
  // Canned results: 6'000'000 and 20'000'000 bytes feed the reclaimable total, and the two large
  // files add up to 500'000'000.
  Items mail_{CleanableItem(dir_ / "home/Library/Mail/V10/a.pdf", CleanCategory::mailAttachments, 6'000'000)};
  Items downloads_{CleanableItem(dir_ / "home/Downloads/old.iso", CleanCategory::downloadsClutter, 20'000'000)};
  std::vector<services::MalwareScanner::Finding> findings_{
      services::MalwareScanner::Finding("/Library/LaunchAgents/x.plist", "/opt/x", "Unsigned executable", false)};
  std::vector<engine::LargeFile> largeFiles_{engine::LargeFile(dir_ / "home/a.mov", 300'000'000),
                                             engine::LargeFile(dir_ / "home/b.mov", 200'000'000)};
};

TEST_F(SmartScanOrchestratorTest, ReportsEachPhaseBeforeItsWorkAndCallsTheEnginesWithTheirFixedArguments) {
  junk_.setItems({CleanableItem(dir_ / "home/.cache/google-chrome/Default", CleanCategory::browserData, 4096)});
  desktop_.addApplicationName("google-chrome.desktop", "Google Chrome");
  // A stored scan of the same folders is not used: the smart scan always scans afresh.
  coordinator_.junkScan({.includeSystemWide = true});
  const auto start = env_.now();

  const auto result = run(true, false);

  // The fixed arguments are 5'000'000 bytes for Mail, 10'000'000 bytes and 90 days for Downloads,
  // and 100'000'000 bytes with a limit of 20 for large files. The malware engine runs in the phase
  // titled launch items, and the launch-item count runs in the one titled startup items.
  EXPECT_EQ(calls_, (std::vector<std::string>{
                        "phase Scanning caches and logs",
                        "phase Scanning Mail attachments",
                        "mail 5000000",
                        "phase Scanning old Downloads",
                        "downloads 10000000 90",
                        "phase Checking launch items",
                        "malware",
                        "phase Finding large files",
                        "large files 100000000 20",
                        "phase Reviewing startup items",
                        "launch items",
                    }));
  // Two backend scans with identical flags: the stored result of the first scan was not reused.
  EXPECT_EQ(junk_.scans(), (std::vector<ScriptedJunkBackend::Flags>{{true, false}, {true, false}}));
  ASSERT_EQ(result.junkItems.size(), 1u);
  EXPECT_EQ(result.mailItems, mail_);
  EXPECT_EQ(result.downloadItems, downloads_);
  ASSERT_EQ(result.malwareFindings.size(), 1u);
  EXPECT_EQ(result.malwareFindings[0].id, findings_[0].id);
  EXPECT_EQ(result.largeFileCount, 2);
  EXPECT_EQ(result.largeFileBytes, 500'000'000);
  EXPECT_EQ(result.launchItemCount, 3);
  // Dated with the clock after the last engine call. Six engine minutes have passed by then, so it
  // cannot equal start.
  EXPECT_EQ(result.scannedAt, env_.now());
  EXPECT_NE(result.scannedAt, start);
  // 4096 + 6'000'000 + 20'000'000 = 26'004'096. The large files and malware findings add nothing.
  EXPECT_EQ(result.reclaimableBytes(), 4096 + 6'000'000 + 20'000'000);
  // The three lists are named as one, each item as whose it is where that is known.
  EXPECT_EQ(result.itemNames, (std::vector<std::string>{"Google Chrome \u203a Default", "a.pdf", "old.iso"}));
}

// A Linux mail client keeps its attachments inside its mailboxes, where no file is one of them:
// with no Mail folder to look in, the scan neither reports a Mail phase nor looks.
TEST_F(SmartScanOrchestratorTest, WithoutAMailFolderThereIsNoMailPhase) {
  (void)run(false, false);
  auto expected = calls_;
  // Removes every entry containing "ail": the Mail phase report and the mail engine call, which
  // the next line checks are exactly two.
  std::erase_if(expected, [](const std::string& call) { return call.find("ail") != std::string::npos; });
  ASSERT_EQ(expected.size() + 2, calls_.size()) << "the Mail phase and its call";
  calls_.clear();
  looksForMail_ = false;
  const auto result = run(false, false);
  // Without a Mail engine, the calls are the full run minus those two entries, in the same order.
  EXPECT_EQ(calls_, expected);
  EXPECT_TRUE(result.mailItems.empty());
  EXPECT_EQ(result.downloadItems, downloads_);
}

TEST_F(SmartScanOrchestratorTest, AStopKeepsThePhasesBeforeItAndDropsTheJunkWhenItComesDuringTheJunkScan) {
  junk_.setItems({CleanableItem(dir_ / "home/Library/Caches/app", CleanCategory::userCaches, 4096)});
  struct Case {
    std::optional<SmartScanPhase> stopIn;
    // How many of the six phases' findings the result keeps; whether it is dated at the end.
    int kept;
    bool endTime;
  };
  // A stop raised as a phase begins lets that phase's fake engine finish, since the fakes ignore
  // the token, and its findings are kept. The exception is junk, whose coordinator scan is
  // dropped. Later phases never start, and the result keeps its start date unless all six ran. For
  // example, stopping in downloads reports 3 phases and keeps junk, Mail and Downloads.
  const Case cases[] = {
      {SmartScanPhase::junk, 0, false},      {SmartScanPhase::mail, 2, false},
      {SmartScanPhase::downloads, 3, false}, {SmartScanPhase::malware, 4, false},
      {SmartScanPhase::storage, 5, false},   {SmartScanPhase::launchItems, 6, true},
      {std::nullopt, 6, true},
  };
  for (const auto& c : cases) {
    calls_.clear();
    const auto start = env_.now();
    const auto result = run(false, false, c.stopIn);
    const std::string name = c.stopIn ? std::string(rawValue(*c.stopIn)) : "no stop";
    int reported = 0;
    for (const auto& call : calls_) reported += call.starts_with("phase ") ? 1 : 0;
    // Relies on the six phases having underlying values 0 to 5 in order: downloads is 2, so 3
    // phases are reported.
    const int reached = c.stopIn ? static_cast<int>(*c.stopIn) + 1 : 6;
    EXPECT_EQ(reported, reached) << name;
    EXPECT_EQ(result.junkItems.size(), c.kept >= 1 ? 1u : 0u) << name;
    EXPECT_EQ(result.mailItems.size(), c.kept >= 2 ? 1u : 0u) << name;
    EXPECT_EQ(result.downloadItems.size(), c.kept >= 3 ? 1u : 0u) << name;
    EXPECT_EQ(result.malwareFindings.size(), c.kept >= 4 ? 1u : 0u) << name;
    EXPECT_EQ(result.largeFileCount, c.kept >= 5 ? 2 : 0) << name;
    EXPECT_EQ(result.launchItemCount, c.kept >= 6 ? 3 : 0) << name;
    EXPECT_EQ(result.scannedAt, c.endTime ? env_.now() : start) << name;
  }
}

TEST_F(SmartScanOrchestratorTest, SafeModeFiltersEachListWithItsOwnCurrentTime) {
  // Uses real time because file modification times on disk are compared against the fake clock.
  env_.setNow(std::chrono::system_clock::now());
  const auto start = env_.now();
  // Less than a day old when the junk is filtered, more than a day old when Mail (a minute
  // later) and Downloads (two minutes later) are.
  const auto borderline = dir_ / "borderline";
  morvantide::testing::writeFile(borderline, "x");
  morvantide::testing::setModificationTime(borderline, start - 24h + 30s);
  const auto old = dir_ / "old";
  morvantide::testing::writeFile(old, "x");
  morvantide::testing::setModificationTime(old, start - 48h);
  const auto recent = dir_ / "recent";
  morvantide::testing::writeFile(recent, "x");
  morvantide::testing::setModificationTime(recent, start - 1h);
  // A date that cannot be read keeps its item.
  const auto missing = dir_ / "missing";
  const auto listOf = [&](CleanCategory category) {
    Items items;
    for (const auto& path : {borderline, old, recent, missing}) items.emplace_back(path, category, 1);
    return items;
  };
  junk_.setItems(listOf(CleanCategory::userCaches));
  mail_ = listOf(CleanCategory::mailAttachments);
  downloads_ = listOf(CleanCategory::downloadsClutter);
  const auto paths = [](const Items& items) {
    std::vector<std::filesystem::path> out;
    for (const auto& item : items) out.push_back(item.url);
    return out;
  };

  auto result = run(false, true);
  // At filtering time, "recent" (1h old) is dropped from every list and "borderline" only from
  // junk. "missing" has no file and is kept everywhere.
  EXPECT_EQ(paths(result.junkItems), (std::vector{old, missing}));
  EXPECT_EQ(paths(result.mailItems), (std::vector{borderline, old, missing}));
  EXPECT_EQ(paths(result.downloadItems), (std::vector{borderline, old, missing}));

  // With the clock reset and safe mode off, all four items of each list are kept: 3 × 4 = 12.
  env_.setNow(start);
  result = run(false, false);
  EXPECT_EQ(result.junkItems.size() + result.mailItems.size() + result.downloadItems.size(), 12u);
}

TEST_F(SmartScanOrchestratorTest, JoinsAJunkScanOfTheSameFoldersInFlight) {
  junk_.setItems({CleanableItem(dir_ / "home/Library/Caches/app", CleanCategory::userCaches, 4096)});
  std::future<Items> other;
  std::future<SmartScanResult> smart;
  // Backend scans are held, so the first junk scan stays in flight until release.
  Held held(junk_, &ScriptedJunkBackend::holdScans);
  // Default options mean no system-wide folders, the same folders the smart scan below asks for
  // with includeSystemWide false.
  other = std::async(std::launch::async, [&] { return coordinator_.junkScan({}); });
  ASSERT_TRUE(junk_.waitForScans(1));
  smart = std::async(std::launch::async, [&] { return SmartScanOrchestrator::run(engines(), false, false); });
  // Waits up to 10'000 one-millisecond sleeps for the smart scan to join the held scan instead of
  // starting its own.
  for (int i = 0; i < 10'000 && coordinator_.joinedCallers() == 0; ++i) std::this_thread::sleep_for(1ms);
  EXPECT_EQ(coordinator_.joinedCallers(), 1u);
  held.release();
  // Both callers receive the one scan's items, and only one backend scan ran.
  EXPECT_EQ(smart.get().junkItems, other.get()) << "the same items, identities included";
  EXPECT_EQ(junk_.scans().size(), 1u);
}

TEST(LinuxSmartScan, OffersTheCachesOfALinuxHomeWithTheirSizesAndFindsTheUserFoldersWhereUserDirsPutsThem) {
  // The application's own engines in the Linux layout, over a Linux home in French.
  morvantide::testing::AppFixture fixture(
      {"morvantide"}, [](PlatformServices& platform) { platform.locations = &engine::linuxLayout(); });
  const morvantide::testing::LinuxHome h(fixture.home().path());
  fixture.environment().setNow(std::chrono::system_clock::now());
  using enum CleanCategory;
  // Each entry pairs a path relative to the home with the category and size the scan should report
  // for it. The size is the value h.file returns for the file it writes there.
  const std::vector<std::tuple<std::string, CleanCategory, std::int64_t>> junk{
      {".cache/thumbnails", userCaches, h.file(h.cache / "thumbnails/large/a.png", 6)},
      {".var/app/org.gnome.Maps/cache/tiles", userCaches, h.file(h.home / ".var/app/org.gnome.Maps/cache/tiles/t", 2)},
      {".local/state/app/app.log", userLogs, h.file(h.state / "app/app.log", 1)},
      {".cache/pip", packageManagerCaches, h.file(h.cache / "pip/wheels/w", 3)},
      {".npm/_cacache", packageManagerCaches, h.file(h.home / ".npm/_cacache/content-v2/x", 4)},
      {".cache/mozilla/firefox/abc.default-release/cache2", browserData,
       h.file(h.cache / "mozilla/firefox/abc.default-release/cache2/entries/e", 5)},
      {".cache/google-chrome/Default", browserData, h.file(h.cache / "google-chrome/Default/Cache/d", 7)},
  };
  // An old download and a large video, written sparse: their logical length is what counts.
  const auto sparse = [&](const std::filesystem::path& path, std::int64_t length, std::chrono::hours age) {
    morvantide::testing::writeFile(path, "");
    std::filesystem::resize_file(path, static_cast<std::uintmax_t>(length));
    morvantide::testing::setAccessAndModificationTime(path, std::chrono::system_clock::now() - age);
  };
  // At 20'000'000 bytes and 100 days old, this is over both Downloads limits (10'000'000 bytes, 90
  // days), so it is the one old download.
  sparse(h.downloads / "installer.run", 20'000'000, 100 * 24h);
  // 150'000'000 is over the 100'000'000-byte large-file minimum, so this video is the only large
  // file counted.
  sparse(h.videos / "holiday.mkv", 150'000'000, 72h);

  // Safe mode is on, with a no-op phase callback and a default stop token.
  const auto result =
      SmartScanOrchestrator::run(fixture.services().smartScanEngines(), false, true, [](SmartScanPhase) {}, {});
  std::vector<std::tuple<std::string, CleanCategory, std::int64_t>> found;
  for (const auto& item : result.junkItems) {
    found.emplace_back(item.url.lexically_relative(h.home).string(), item.category, item.sizeBytes);
  }
  EXPECT_THAT(found, ::testing::UnorderedElementsAreArray(junk));
  // The Linux layout yields no Mail items here.
  EXPECT_TRUE(result.mailItems.empty());
  ASSERT_EQ(result.downloadItems.size(), 1u);
  EXPECT_EQ(result.downloadItems[0].url, h.downloads / "installer.run");
  EXPECT_EQ(result.largeFileCount, 1);
  EXPECT_EQ(result.largeFileBytes, 150'000'000);
}

TEST(SmartScanResult, ReclaimableBytesCountTheThreeListsOnlyAndHoldAtTheLimit) {
  constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
  SmartScanResult result;
  EXPECT_EQ(result.reclaimableBytes(), 0);
  result.junkItems.emplace_back("/h/a", CleanCategory::userCaches, 100);
  result.mailItems.emplace_back("/h/b", CleanCategory::mailAttachments, 20);
  result.downloadItems.emplace_back("/h/c", CleanCategory::downloadsClutter, 3);
  result.largeFileBytes = 1'000'000'000;
  // 100 + 20 + 3 = 123: only the three cleanable lists count, and the billion large-file bytes are
  // left out.
  EXPECT_EQ(result.reclaimableBytes(), 123);
  EXPECT_EQ(result.allCleanableItems().size(), 3u);
  // allCleanableItems joins junk, Mail and Downloads in that order, so the Mail item sits at index
  // 1.
  EXPECT_EQ(result.allCleanableItems()[1], result.mailItems[0]);

  // 100 + (kMax − 50) would overflow int64, so both the junk total and the reclaimable total must
  // stop at kMax.
  result.junkItems.emplace_back("/h/d", CleanCategory::userCaches, kMax - 50);
  EXPECT_EQ(result.junkBytes(), kMax);
  EXPECT_EQ(result.reclaimableBytes(), kMax);
}

TEST(SmartScanPhase, EachStatusTextNamesItsPhaseExactly) {
  const struct {
    std::string_view text;
    std::optional<SmartScanPhase> phase;
  } cases[] = {
      {"Scanning caches and logs", SmartScanPhase::junk},
      {"Scanning Mail attachments", SmartScanPhase::mail},
      {"Scanning old Downloads", SmartScanPhase::downloads},
      {"Checking launch items", SmartScanPhase::malware},
      {"Finding large files", SmartScanPhase::storage},
      {"Reviewing startup items", SmartScanPhase::launchItems},
      {"finding large files", std::nullopt},
      {"Finding large files ", std::nullopt},
      {"", std::nullopt},
  };
  // Status texts parse back to phases only on an exact match: a different case or a trailing space
  // gives no phase.
  for (const auto& c : cases) EXPECT_EQ(fromRawValue<SmartScanPhase>(c.text), c.phase) << c.text;
  // Six phases, with launchItems last, matching the order the orchestrator runs them.
  EXPECT_EQ(allCases<SmartScanPhase>().size(), 6u);
  EXPECT_EQ(allCases<SmartScanPhase>().back(), SmartScanPhase::launchItems);
}

}  // namespace
}  // namespace morvantide::app
