/*
 * Drives the menu-bar panel against the real scan state, scan coordinator, job runner and health
 * monitor. The file system environment, timers, health readings, junk backend and smart scan are
 * fakes the tests script. Tests change AppScanState or a scripted source, then look up child
 * widgets by object name to check their text, visibility and enabled state. Refreshes and cleans
 * run off the GUI thread, so checks follow waitUntil and processEvents. Holding the smart scan or
 * the backend's moves pauses that work midway, so a test can see the busy state.
 */
#include "app/menu_bar_monitor_view.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/defaults_keys.h"
#include "platform/testing/fake_continuous_timer.h"
#include "platform/testing/fake_environment.h"
#include "platform/testing/fake_full_disk_access_probe.h"
#include "platform/testing/recording_audit_log.h"
#include "support/app_fixture.h"
#include "support/scripted_junk_backend.h"
#include "support/temp_dir.h"

namespace morvantide::app {
namespace {

using engine::CleanableItem;
using engine::CleanCategory;
using morvantide::testing::processEvents;
using morvantide::testing::waitUntil;

// Readings a test sets; with a battery only when given one.
class ScriptedHealthSource final : public services::SystemHealthSource {
 public:
  // The storage fraction goes out beside a fixed 1000. Setting 0.999 here makes the Storage row
  // read "99%".
  services::StorageUsage readStorageUsage() const override {
    std::lock_guard lock(mutex_);
    return {storage_, 1000};
  }
  double readMemoryUsage() const override {
    std::lock_guard lock(mutex_);
    return memory_;
  }
  // CPU ticks are never available, so the CPU row reads "0%" in every test here.
  std::optional<services::CpuLoadTicks> readCpuTicks() const override { return std::nullopt; }
  std::optional<services::BatteryReading> readBattery() const override {
    std::lock_guard lock(mutex_);
    if (!battery_) return std::nullopt;
    return services::BatteryReading{*battery_, false};
  }
  void set(double storage, double memory, std::optional<double> battery) {
    std::lock_guard lock(mutex_);
    storage_ = storage;
    memory_ = memory;
    battery_ = battery;
  }

 private:
  // The lock is mutable so the const readers can take it. They are called by the monitor's refresh
  // off the GUI thread while a test calls set.
  mutable std::mutex mutex_;
  double storage_ = 0;
  double memory_ = 0;
  std::optional<double> battery_;
};

// A smart scan that waits while held and finds nothing.
class HeldSmartScan {
 public:
  // Counts the run, then blocks while held. It returns an empty result, so a finished scan reports
  // nothing found.
  SmartScanResult run() {
    std::unique_lock lock(mutex_);
    ++runs_;
    released_.wait(lock, [this] { return !held_; });
    return {};
  }
  // The flag changes under the lock so a waiter's predicate sees it. The notify comes after,
  // waking every blocked run.
  void hold(bool held) {
    {
      std::lock_guard lock(mutex_);
      held_ = held;
    }
    released_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable released_;
  bool held_ = false;
  int runs_ = 0;
};

class MenuBarMonitorViewTest : public ::testing::Test {
 protected:
  void TearDown() override {
    // Nothing may stay held once a test has failed: the runner waits for its jobs.
    smartScan_.hold(false);
    junk_.holdScans(false);
    junk_.holdMoves(false);
    // A confirmation box may be a top-level window rather than a child of the view. It is found by
    // its object name and deleted, so none survives the fixture.
    for (auto* widget : QApplication::topLevelWidgets()) {
      if (widget->objectName() == QStringLiteral("confirmationDialog")) delete widget;
    }
  }

  // Wires AppScanState to the fixture's members. The smart-scan lambda ignores its flags, phase
  // callback and stop token, so only hold(false) ends a held scan. makeTimer hands out fake
  // timers, which lets tests count how many were made and how many are active.
  AppScanState::Services services() {
    return AppScanState::Services{
        .fileSystem = platform::systemFileSystem(),
        .environment = env_,
        .defaults = defaults_,
        .fullDiskAccess = fullDiskAccess_,
        .scanCoordinator = coordinator_,
        .cleanupHistory = history_,
        .jobs = jobs_,
        .smartScan = [this](bool, bool, const SmartScanOrchestrator::PhaseCallback&,
                            std::stop_token) { return smartScan_.run(); },
        .makeTimer = [this] { return timers_.make(); },
    };
  }

  std::filesystem::path home() const { return env_.homeDirectory(); }

  template <typename T = QPushButton>
  T* find(const char* name) {
    return view_.findChild<T*>(QString::fromLatin1(name));
  }
  QPushButton* button(const char* name) { return find(name); }

  // Pairs each metric row's label text with its value text, in findChildren order.
  std::vector<std::pair<QString, QString>> shownRows() {
    std::vector<std::pair<QString, QString>> rows;
    for (auto* row : view_.findChildren<QWidget*>(QStringLiteral("metricRow"))) {
      rows.emplace_back(row->findChild<QLabel*>(QStringLiteral("metricLabel"))->text(),
                        row->findChild<QLabel*>(QStringLiteral("metricValue"))->text());
    }
    return rows;
  }

  // Opens the confirmation from the panel's button and presses one of its buttons.
  void answerConfirmation(const char* which) {
    // The panel's button must be enabled, meaning junk above zero and no clean running. Otherwise
    // no confirmation opens and the assertion below fails.
    button("quickCleanButton")->click();
    auto* box = view_.quickCleanConfirmation();
    ASSERT_NE(box, nullptr);
    auto* answer = box->findChild<QPushButton*>(QString::fromLatin1(which));
    ASSERT_NE(answer, nullptr);
    answer->click();
    // Lets the answer's queued effects run before the caller checks.
    processEvents();
  }

  morvantide::testing::TempDir dir_;
  platform::testing::FakeEnvironment env_{dir_ / "home"};
  platform::testing::RecordingAuditLog log_;
  morvantide::testing::ScriptedJunkBackend junk_;
  // Scans go through the scripted junk backend, so a test's setItems decides what is found.
  engine::ScanCoordinator coordinator_{junk_, env_, log_};
  // Settings live in a defaults file under the fake environment's config home, inside the temp
  // dir.
  platform::DefaultsStore defaults_{platform::systemFileSystem(), platform::defaultsFileIn(env_.configHome())};
  platform::testing::FakeFullDiskAccessProbe probe_;
  // Whether access counts depends on both the stored setting and the fake probe's answer.
  engine::FullDiskAccessChecker fullDiskAccess_{defaults_, probe_};
  engine::CleanupHistoryStore history_{platform::systemFileSystem(), env_};
  platform::testing::FakeContinuousTimers timers_;
  ScriptedHealthSource source_;
  HeldSmartScan smartScan_;
  // After everything its jobs use: it is destroyed first and waits for them.
  JobRunner jobs_;
  // The monitor reads from the scripted source and runs its refreshes on jobs_.
  SystemHealthMonitor monitor_{source_, coordinator_, fullDiskAccess_, jobs_};
  AppScanState state_{services()};
  // Built last, after the monitor and state it shows, so it is destroyed before them.
  MenuBarMonitorView view_{monitor_, state_, {}};
};

TEST_F(MenuBarMonitorViewTest, TheBadgeAndTheQuickCleanFollowTheJunkFigureAndTheCleaningFlag) {
  auto* badge = find<QLabel>("junkBadge");
  auto* quickClean = button("quickCleanButton");
  // At zero junk the badge is hidden and the clean button disabled.
  EXPECT_TRUE(badge->isHidden());
  EXPECT_FALSE(quickClean->isEnabled());
  EXPECT_EQ(quickClean->text(), "Quick Clean Junk");

  state_.setMenuBarJunkBytes(1);
  EXPECT_FALSE(badge->isHidden());
  // 1 gives the singular "1 byte". 2,500,000 gives "2.5 MB" in 1000-based units.
  EXPECT_EQ(badge->text(), "1 byte");
  EXPECT_TRUE(quickClean->isEnabled());
  state_.setMenuBarJunkBytes(2'500'000);
  EXPECT_EQ(badge->text(), "2.5 MB");

  // The cleaning flag disables the button and retitles it even while junk remains.
  state_.setIsQuickCleaning(true);
  EXPECT_FALSE(quickClean->isEnabled());
  EXPECT_EQ(quickClean->text(), "Cleaning\u2026");
  state_.setIsQuickCleaning(false);
  state_.setMenuBarJunkBytes(0);
  EXPECT_TRUE(badge->isHidden());
  EXPECT_FALSE(quickClean->isEnabled());
}

TEST_F(MenuBarMonitorViewTest, ShowsThreeRowsUntilARefreshFindsABatteryAndThenFourWithBatteryLast) {
  using Rows = std::vector<std::pair<QString, QString>>;
  // Before any refresh, the CPU, Memory and Storage rows show "0%" and there is no Battery row.
  EXPECT_EQ(shownRows(), (Rows{{"CPU", "0%"}, {"Memory", "0%"}, {"Storage", "0%"}}));

  // The order is storage, memory, battery: Storage 0.999 reads "99%", Memory "50%" and Battery
  // "80%", placed last.
  source_.set(0.999, 0.5, 0.8);
  // appear starts a refresh off the GUI thread, so the test waits on the monitor's snapshot rather
  // than the widgets.
  view_.appear();
  ASSERT_TRUE(waitUntil([&] { return monitor_.snapshot().batteryFraction.has_value(); }));
  EXPECT_EQ(shownRows(), (Rows{{"CPU", "0%"}, {"Memory", "50%"}, {"Storage", "99%"}, {"Battery", "80%"}}));

  // When the battery reading goes away, the view falls back to three rows.
  source_.set(0.25, 0.5, std::nullopt);
  view_.appear();
  ASSERT_TRUE(waitUntil([&] { return !monitor_.snapshot().batteryFraction.has_value(); }));
  EXPECT_EQ(shownRows(), (Rows{{"CPU", "0%"}, {"Memory", "50%"}, {"Storage", "25%"}}));
}

TEST_F(MenuBarMonitorViewTest, WhileASmartScanRunsItsButtonWaitsAndTheQuickCleanStaysUsable) {
  state_.setMenuBarJunkBytes(4096);
  // Held, the scan stays running after the click, so its busy state can be seen.
  smartScan_.hold(true);
  button("smartScanButton")->click();
  EXPECT_TRUE(state_.isSmartScanning());
  EXPECT_EQ(button("smartScanButton")->text(), "Scanning\u2026");
  EXPECT_FALSE(button("smartScanButton")->isEnabled());
  // 4096 bytes of junk and no clean running keep the quick clean usable during the scan.
  EXPECT_TRUE(button("quickCleanButton")->isEnabled());

  smartScan_.hold(false);
  ASSERT_TRUE(waitUntil([&] { return !state_.isSmartScanning(); }));
  EXPECT_EQ(button("smartScanButton")->text(), "Run Smart Scan");
  EXPECT_TRUE(button("smartScanButton")->isEnabled());
}

TEST_F(MenuBarMonitorViewTest, TheQuickCleanAsksFirstAndTellsWhatItMoved) {
  // Safe mode is turned off in the stored defaults before any clean.
  ASSERT_TRUE(defaults_.set(platform::defaults_keys::safeMode, false));
  state_.setMenuBarJunkBytes(2048);
  auto* outcome = find<QLabel>("quickCleanMessage");

  // It says what it leaves to the Smart Scan, and names no Mail, which nothing here looks at.
  button("quickCleanButton")->click();
  ASSERT_NE(view_.quickCleanConfirmation(), nullptr);
  EXPECT_EQ(view_.quickCleanConfirmation()->informativeText(),
            "Moves home-folder junk caches to the Trash using safe mode settings. Downloads and browser data are not "
            "included \u2014 use Smart Scan on the Dashboard for those.");

  // Cancel does nothing at all.
  answerConfirmation("cancelButton");
  EXPECT_EQ(view_.quickCleanConfirmation(), nullptr);
  // Cancelling starts no scan on the backend.
  EXPECT_TRUE(junk_.scans().empty());
  EXPECT_FALSE(state_.isQuickCleaning());
  EXPECT_FALSE(view_.quickCleanMessage());
  EXPECT_TRUE(outcome->isHidden());

  // Nothing found: nothing moved.
  answerConfirmation("confirmButton");
  ASSERT_TRUE(waitUntil([&] { return view_.quickCleanMessage().has_value(); }));
  EXPECT_EQ(*view_.quickCleanMessage(), "Nothing to clean right now.");
  EXPECT_EQ(outcome->text(), "Nothing to clean right now.");
  EXPECT_FALSE(outcome->isHidden());

  // The next clean keeps that outcome in view until it has its own.
  junk_.setItems({CleanableItem(home() / "Library/Caches/com.example.app", CleanCategory::userCaches, 2048)});
  state_.setMenuBarJunkBytes(2048);
  // Holding moves pauses the clean after its scan, so the old outcome can be seen still showing.
  junk_.holdMoves(true);
  answerConfirmation("confirmButton");
  ASSERT_TRUE(junk_.waitForMoves(1));
  EXPECT_EQ(button("quickCleanButton")->text(), "Cleaning\u2026");
  EXPECT_EQ(outcome->text(), "Nothing to clean right now.");
  junk_.holdMoves(false);
  ASSERT_TRUE(waitUntil([&] { return !state_.isQuickCleaning(); }));
  // 2048 bytes are reported as "2 KB".
  EXPECT_EQ(outcome->text(), "Moved 2 KB to Trash.");
  EXPECT_EQ(junk_.moved().size(), 1u);
}

TEST_F(MenuBarMonitorViewTest, TheBadgeCountsOnlyWhatTheQuickCleanMovesAndGoesOnceItHasMovedIt) {
  ASSERT_TRUE(defaults_.set(platform::defaults_keys::safeMode, false));
  // Access is both enabled and granted, so the shared cache outside the home folder is reachable.
  // The badge still leaves it out.
  ASSERT_TRUE(defaults_.set(platform::defaults_keys::fullDiskAccessEnabled, true));
  probe_.setGranted(true);
  const CleanableItem appCache(home() / "Library/Caches/com.example.app", CleanCategory::userCaches, 2048);
  // What the quick clean leaves: browser data and the shared caches outside the home folder.
  const CleanableItem browser(home() / "Library/Caches/Google/Chrome/Default", CleanCategory::browserData, 9'000'000);
  const CleanableItem shared("/Library/Caches/com.example.shared", CleanCategory::userCaches, 7'000'000);
  junk_.setItems({browser, shared, appCache});
  view_.appear();
  ASSERT_TRUE(waitUntil([&] { return state_.menuBarJunkBytes() != 0; }));
  // Only the home-folder app cache counts: 2048 bytes, shown as "2 KB". The browser data and the
  // shared cache are not included.
  EXPECT_EQ(find<QLabel>("junkBadge")->text(), "2 KB");

  // The scan after the move no longer finds what moved.
  junk_.holdMoves(true);
  answerConfirmation("confirmButton");
  ASSERT_TRUE(junk_.waitForMoves(1));
  // The items change while the move is held, so the scan after the move finds none of the moved
  // junk.
  junk_.setItems({browser, shared});
  junk_.holdMoves(false);
  ASSERT_TRUE(waitUntil([&] { return !state_.isQuickCleaning(); }));
  EXPECT_EQ(junk_.moved(), std::vector<CleanableItem>{appCache});
  // The follow-up scan finds nothing the quick clean would move, so the figure drops to zero,
  // hiding the badge and disabling the button.
  EXPECT_EQ(state_.menuBarJunkBytes(), 0);
  EXPECT_TRUE(find<QLabel>("junkBadge")->isHidden());
  EXPECT_FALSE(button("quickCleanButton")->isEnabled());
}

TEST_F(MenuBarMonitorViewTest, OneConfirmationAtATimeAndNoneStartsASecondClean) {
  ASSERT_TRUE(defaults_.set(platform::defaults_keys::safeMode, false));
  junk_.setItems({CleanableItem(home() / "Library/Caches/com.example.app", CleanCategory::userCaches, 10)});
  state_.setMenuBarJunkBytes(10);

  // Asked again while it is open, the same confirmation comes forward.
  view_.requestQuickClean(&view_);
  auto* box = view_.quickCleanConfirmation();
  ASSERT_NE(box, nullptr);
  view_.requestQuickClean(nullptr);
  EXPECT_EQ(view_.quickCleanConfirmation(), box);

  // A clean started elsewhere meanwhile (the Dashboard's): the open confirmation cannot start another.
  auto* confirm = box->findChild<QPushButton*>(QStringLiteral("confirmButton"));
  junk_.holdMoves(true);
  std::optional<std::int64_t> elsewhere;
  // A clean started directly on the state, with moves held, disables both the open confirmation's
  // button and the panel's button while it runs.
  state_.quickCleanJunk(nullptr, [&](std::int64_t bytes) { elsewhere = bytes; });
  EXPECT_FALSE(confirm->isEnabled());
  EXPECT_FALSE(button("quickCleanButton")->isEnabled());
  junk_.holdMoves(false);
  ASSERT_TRUE(waitUntil([&] { return elsewhere.has_value(); }));
  // When that clean ends, the confirmation becomes usable again.
  EXPECT_TRUE(confirm->isEnabled());

  confirm->click();
  processEvents();
  ASSERT_TRUE(waitUntil([&] { return view_.quickCleanMessage().has_value(); }));
  // The scripted scan finds the item again; the confirmation sent it once.
  EXPECT_EQ(junk_.moved().size(), 2u);
  // Each of the two cleans moved the item once and left one history entry.
  EXPECT_EQ(history_.recentEntries().size(), 2u);
}

TEST_F(MenuBarMonitorViewTest, EachAppearanceRefreshesAndLeavesOneRefreshLoop) {
  junk_.setItems({CleanableItem(home() / "Library/Caches/com.example.app", CleanCategory::userCaches, 5)});
  source_.set(0.4, 0.3, std::nullopt);
  // Three appearances in a row make three timers, yet only one may be left running.
  for (int shown = 0; shown < 3; ++shown) view_.appear();
  // The health figures and the junk figure are each read off the GUI thread: wait for both.
  ASSERT_TRUE(waitUntil([&] {
    // All three must hold at once: a timer is active, the health refresh has finished, and the
    // junk scan has set its figure.
    return !timers_.active().empty() && !monitor_.isRefreshing() && state_.menuBarJunkBytes() == 5;
  }));
  processEvents();
  EXPECT_EQ(timers_.made(), 3);
  EXPECT_EQ(timers_.active().size(), 1u);
  EXPECT_EQ(state_.menuBarJunkBytes(), 5);
  // 5 takes the plural "5 bytes".
  EXPECT_EQ(find<QLabel>("junkBadge")->text(), "5 bytes");
  // 0.4 was passed as storage, so the snapshot holds the scripted reading.
  EXPECT_EQ(monitor_.snapshot().storageUsedFraction, 0.4);
}

}  // namespace
}  // namespace morvantide::app
