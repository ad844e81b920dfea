/*
 * Drives the automatic-scan screen against a launch scheduler that a test can hold or make refuse.
 * It checks that the toggle and frequency picker show what the scheduler reports, take no input
 * while a request is in flight, and collapse choices made meanwhile into the last one.
 * AutomationViewTest builds an app fixture whose platform scheduler is a HeldLaunchScheduler and
 * keeps a raw pointer to it. Scheduler calls run off the UI thread on the fixture's jobs, so tests
 * wait for idle jobs and an enabled toggle before asserting. The last test swaps in the systemd
 * scheduler and reads the unit files it writes into the fixture home.
 */
#include "ui/cleaning/automation_view.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QMessageBox>
#include <QTest>

#include <condition_variable>
#include <memory>
#include <mutex>

#include "engine/cleaning/automation_scheduler.h"
#include "platform/defaults_keys.h"
#include "platform/linux/systemd_launch_scheduler.h"
#include "platform/testing/recording_launch_scheduler.h"
#include "support/app_fixture.h"

namespace morvantide::ui {
namespace {

using engine::AutomationScheduler;
using platform::defaults_keys::autoScanIntervalDays;
using std::chrono::seconds;

// The schedule's name as a std::string, so it can key scheduled() and be joined with "schedule "
// and the unit file suffixes.
const std::string kName(AutomationScheduler::scheduleName);

// Schedules in memory, keeping the interval of every schedule in order. While held, each call
// waits until the test releases it, which shows what the screen asks meanwhile; a refusing
// scheduler writes nothing and says so, as when the disk is full.
class HeldLaunchScheduler final : public platform::LaunchScheduler {
 public:
  // This check does not pass through enter, so the screen's opening query is never held and never
  // counted in begun().
  bool isScheduled(std::string_view name) const override { return recorded_.isScheduled(name); }
  // The call counts and waits first, then records its interval even when refusing. intervals()
  // therefore lists every attempted interval in the order each got past the gate.
  Status schedule(const platform::RecurringLaunch& launch) const override {
    enter();
    {
      std::lock_guard lock(mutex_);
      intervals_.push_back(launch.interval);
    }
    // The refusal carries ENOSPC, whose system text ends the informative line of the write-failure
    // message.
    if (refusing_) return systemError(ENOSPC, "write the timer");
    return recorded_.schedule(launch);
  }
  Status unschedule(std::string_view name) const override {
    enter();
    return recorded_.unschedule(name);
  }

  void hold() {
    std::lock_guard lock(mutex_);
    held_ = true;
  }
  void release() {
    std::lock_guard lock(mutex_);
    held_ = false;
    // Wakes every call blocked in enter at once. The lock is held while notifying, so no waiter
    // can miss the change.
    changed_.notify_all();
  }
  void refuse() { refusing_ = true; }
  // Calls that have begun, held or not.
  int begun() const {
    std::lock_guard lock(mutex_);
    return begun_;
  }
  std::vector<seconds> intervals() const {
    std::lock_guard lock(mutex_);
    return intervals_;
  }
  const platform::testing::RecordingLaunchScheduler& recorded() const { return recorded_; }

 private:
  // begun_ rises before the wait, so a call shows as begun as soon as it arrives, even while held.
  // Tests poll it to know that a request is in flight.
  void enter() const {
    std::unique_lock lock(mutex_);
    ++begun_;
    changed_.wait(lock, [this] { return !held_; });
  }

  platform::testing::RecordingLaunchScheduler recorded_;
  mutable std::mutex mutex_;
  // These members are mutable because the overridden methods they serve are const.
  mutable std::condition_variable changed_;
  bool held_ = false;
  bool refusing_ = false;
  mutable int begun_ = 0;
  mutable std::vector<seconds> intervals_;
};

class AutomationViewTest : public ::testing::Test {
 protected:
  AutomationViewTest()
      : fixture_({"morvantide"}, [this](app::PlatformServices& platform) {
          auto launches = std::make_unique<HeldLaunchScheduler>();
          launches_ = launches.get();
          platform.launchScheduler = std::move(launches);
        }) {}

  // Runs before any member is destroyed, so no job is left waiting in enter forever while the
  // fixture shuts down after a failed assertion.
  ~AutomationViewTest() override { launches_->release(); }

  // The screen once it has read whether the schedule is on.
  std::unique_ptr<AutomationView> openScreen() {
    auto screen = std::make_unique<AutomationView>(fixture_.screenServices());
    screen->resize(900, 700);
    screen->show();
    // EXPECT rather than ASSERT, because GoogleTest's ASSERT macros only work in functions that
    // return void.
    EXPECT_TRUE(morvantide::testing::waitUntil([&] { return toggle(*screen)->isEnabled(); }));
    return screen;
  }

  // Waits until the scheduler has answered every request and the toggle takes input again.
  void settle(AutomationView& screen) {
    // Idle jobs first, so no request is still running. Then the enabled toggle, which shows the
    // screen has taken the answer. Then one more pass of events for updates still queued.
    fixture_.jobs().waitForIdle();
    EXPECT_TRUE(morvantide::testing::waitUntil([&] { return toggle(screen)->isEnabled(); }));
    morvantide::testing::processEvents();
  }

  void pick(AutomationView& screen, const QString& label) {
    auto* picker = frequency(screen);
    const int index = picker->findText(label);
    // Inside a helper, this ASSERT only returns from pick. The streamed label names the option
    // that was missing.
    ASSERT_GE(index, 0) << label.toStdString();
    // As a user does: the popup's choice is activated.
    picker->setCurrentIndex(index);
    // setCurrentIndex alone never emits activated, which Qt sends only for user choices, so the
    // signal is emitted by hand to reach the screen's handler.
    emit picker->activated(index);
    morvantide::testing::processEvents();
  }

  // Enables through the app's automation service before any screen exists. This is one gated
  // schedule call with the weekly interval.
  void enableWithFixture() { ASSERT_TRUE(fixture_.services().automation().enable(AutomationScheduler::Interval::weekly)); }

  static QCheckBox* toggle(AutomationView& screen) {
    return screen.findChild<QCheckBox*>(QStringLiteral("automationToggle"));
  }
  static QComboBox* frequency(AutomationView& screen) {
    return screen.findChild<QComboBox*>(QStringLiteral("frequencyPicker"));
  }
  static bool pickerShown(AutomationView& screen) {
    // isVisibleTo asks whether the row would show along with the screen, whether or not the window
    // is actually mapped.
    return screen.findChild<QWidget*>(QStringLiteral("frequencyRow"))->isVisibleTo(&screen);
  }
  // at() throws std::out_of_range when nothing is scheduled under kName.
  seconds scheduledInterval() const { return launches_->recorded().scheduled().at(kName).interval; }
  platform::DefaultsStore& defaults() { return fixture_.services().defaults(); }

  HeldLaunchScheduler* launches_ = nullptr;
  morvantide::testing::AppFixture fixture_;
};

TEST_F(AutomationViewTest, ShowsTheScheduleAsTheSchedulerReportsItWhenOpened) {
  {
    auto screen = openScreen();
    EXPECT_FALSE(toggle(*screen)->isChecked());
    EXPECT_FALSE(pickerShown(*screen));
  }
  enableWithFixture();
  // 30 stored days appear as Monthly.
  ASSERT_TRUE(defaults().set(autoScanIntervalDays, std::int64_t{30}));
  auto screen = openScreen();
  EXPECT_TRUE(toggle(*screen)->isChecked());
  EXPECT_TRUE(pickerShown(*screen));
  EXPECT_EQ(frequency(*screen)->currentText(), QStringLiteral("Monthly"));
  // The fixture's enable is the only schedule call. Opening either screen, even with a stored
  // frequency, scheduled nothing.
  EXPECT_EQ(launches_->recorded().calls(), std::vector<std::string>{"schedule " + kName});
}

TEST_F(AutomationViewTest, TheToggleSchedulesAtTheStoredFrequencyAndSettlesOnWhatTheSchedulerShows) {
  auto screen = openScreen();
  // Unset, the frequency shows as weekly and schedules weekly, and stays unset.
  EXPECT_EQ(frequency(*screen)->currentText(), QStringLiteral("Weekly"));
  launches_->hold();
  QTest::mouseClick(toggle(*screen), Qt::LeftButton);
  // The first gated call is the toggle's own, because opening the screen only asked isScheduled.
  ASSERT_TRUE(morvantide::testing::waitUntil([&] { return launches_->begun() == 1; }));
  // While the scheduler works, the toggle shows what was there before and takes no input.
  EXPECT_FALSE(toggle(*screen)->isChecked());
  EXPECT_FALSE(toggle(*screen)->isEnabled());
  launches_->release();
  settle(*screen);
  EXPECT_TRUE(toggle(*screen)->isChecked());
  EXPECT_TRUE(pickerShown(*screen));
  // 604'800 s is 7 × 86'400, one week.
  EXPECT_EQ(scheduledInterval(), seconds(604'800));
  EXPECT_FALSE(defaults().object(autoScanIntervalDays).has_value());
  EXPECT_FALSE(defaults().object(platform::defaults_keys::autoScanEnabled).has_value());

  QTest::mouseClick(toggle(*screen), Qt::LeftButton);
  settle(*screen);
  EXPECT_FALSE(toggle(*screen)->isChecked());
  EXPECT_FALSE(pickerShown(*screen));
  EXPECT_FALSE(launches_->recorded().isScheduled(kName));

  // A schedule that cannot be written leaves the toggle off, and the user is told why.
  launches_->refuse();
  QTest::mouseClick(toggle(*screen), Qt::LeftButton);
  settle(*screen);
  EXPECT_FALSE(toggle(*screen)->isChecked());
  // The message box is found by object name among the screen's children.
  auto* message = screen->findChild<QMessageBox*>(QStringLiteral("writeFailedMessage"));
  ASSERT_NE(message, nullptr);
  EXPECT_EQ(message->text(), QStringLiteral("The schedule could not be switched on."));
  EXPECT_EQ(message->informativeText(), QStringLiteral("Its files could not be written: No space left on device."));
}

TEST_F(AutomationViewTest, AFrequencyChangeWhileOnSchedulesOnceWithTheNewInterval) {
  enableWithFixture();
  ASSERT_TRUE(defaults().set(autoScanIntervalDays, std::int64_t{12}));
  auto screen = openScreen();
  // A value of no option selects none.
  EXPECT_EQ(frequency(*screen)->currentIndex(), -1);
  // Counts what the fixture's enable already recorded, so later checks measure only changes made
  // from the picker.
  const auto before = launches_->intervals().size();

  pick(*screen, QStringLiteral("Monthly"));
  settle(*screen);
  EXPECT_EQ(defaults().integerValue(autoScanIntervalDays), 30);
  ASSERT_EQ(launches_->intervals().size(), before + 1);
  // 2'592'000 s is 30 × 86'400.
  EXPECT_EQ(scheduledInterval(), seconds(2'592'000));
  EXPECT_TRUE(toggle(*screen)->isChecked());
  // Picking what is already chosen asks nothing.
  pick(*screen, QStringLiteral("Monthly"));
  settle(*screen);
  EXPECT_EQ(launches_->intervals().size(), before + 1);

  // A change made elsewhere (the Settings window) while on schedules too; while off it is only
  // stored.
  ASSERT_TRUE(defaults().set(autoScanIntervalDays, std::int64_t{1}));
  // Delivers the stored-value change to the screen, which reschedules because it is on. settle
  // then waits for that request.
  morvantide::testing::processEvents();
  settle(*screen);
  EXPECT_EQ(frequency(*screen)->currentText(), QStringLiteral("Daily"));
  // 86'400 s, one day.
  EXPECT_EQ(scheduledInterval(), seconds(86'400));
  QTest::mouseClick(toggle(*screen), Qt::LeftButton);
  settle(*screen);
  // intervals() records only schedule calls, so an unchanged size shows that storing 7 while off
  // reached no schedule call.
  const auto whenOff = launches_->intervals().size();
  ASSERT_TRUE(defaults().set(autoScanIntervalDays, std::int64_t{7}));
  morvantide::testing::processEvents();
  settle(*screen);
  EXPECT_EQ(launches_->intervals().size(), whenOff);
  EXPECT_FALSE(launches_->recorded().isScheduled(kName));
}

// The fixture's enable is call 1 and the held Daily pick is call 2. Monthly and then Weekly are
// chosen while Daily waits.
TEST_F(AutomationViewTest, ChangesMadeWhileTheSchedulerWorksEndInTheLastChoiceEvenAfterTheScreenIsLeft) {
  enableWithFixture();
  {
    auto screen = openScreen();
    launches_->hold();
    pick(*screen, QStringLiteral("Daily"));
    ASSERT_TRUE(morvantide::testing::waitUntil([&] { return launches_->begun() == 2; }));
    pick(*screen, QStringLiteral("Monthly"));
    pick(*screen, QStringLiteral("Weekly"));
    // Nothing more reaches the scheduler while it works.
    QTest::qWait(20);
    // The 20 ms of event processing gives a request that should not be made time to begin.
    EXPECT_EQ(launches_->begun(), 2);
  }
  // The screen is already gone here, so the choice still waiting must run without it.
  launches_->release();
  fixture_.jobs().waitForIdle();
  // The change that waited took the place of the one before it.
  EXPECT_EQ(launches_->intervals(), (std::vector<seconds>{seconds(604'800), seconds(86'400), seconds(604'800)}));
  EXPECT_EQ(scheduledInterval(), seconds(604'800));

  // Switching off while a frequency change is at work ends off.
  auto screen = openScreen();
  launches_->hold();
  pick(*screen, QStringLiteral("Monthly"));
  // Call 4 follows the enable, Daily and Weekly. Opening the screen adds none.
  ASSERT_TRUE(morvantide::testing::waitUntil([&] { return launches_->begun() == 4; }));
  QTest::mouseClick(toggle(*screen), Qt::LeftButton);
  // The click was taken even though the frequency change is in flight, and the toggle then waits
  // for the scheduler.
  EXPECT_FALSE(toggle(*screen)->isEnabled());
  launches_->release();
  settle(*screen);
  // Whatever order the two requests arrive in, the last choice, off, is what remains.
  EXPECT_FALSE(launches_->recorded().isScheduled(kName));
  EXPECT_FALSE(toggle(*screen)->isChecked());
  EXPECT_FALSE(pickerShown(*screen));
}

TEST(AutomationViewOnSystemd, TheToggleWritesTheUserTimerAndItsServiceAndRemovesThemAgain) {
  morvantide::testing::AppFixture fixture({"morvantide"}, [](app::PlatformServices& platform) {
    // The real systemd scheduler runs over the fixture's environment, file system and command
    // runner, so its units land in the fixture home.
    platform.launchScheduler = std::make_unique<platform::SystemdLaunchScheduler>(
        *platform.environment, *platform.fileSystem, *platform.commandRunner);
  });
  const auto units = fixture.home().path() / ".config/systemd/user";
  AutomationView screen(fixture.screenServices());
  screen.show();
  auto* toggle = screen.findChild<QCheckBox*>(QStringLiteral("automationToggle"));
  ASSERT_TRUE(morvantide::testing::waitUntil([&] { return toggle->isEnabled(); }));

  QTest::mouseClick(toggle, Qt::LeftButton);
  // Checked is required too, because the toggle is already enabled before the click's request
  // begins.
  ASSERT_TRUE(morvantide::testing::waitUntil([&] { return toggle->isEnabled() && toggle->isChecked(); }));
  const auto timer = morvantide::testing::readFile(units / (kName + ".timer"));
  EXPECT_NE(timer.find("OnCalendar=weekly\nPersistent=true\n"), std::string::npos) << timer;
  EXPECT_NE(morvantide::testing::readFile(units / (kName + ".service"))
                .find("ExecStart=\"/usr/bin/morvantide\" \"--scheduled-start\"\n"),
            std::string::npos);

  QTest::mouseClick(toggle, Qt::LeftButton);
  ASSERT_TRUE(morvantide::testing::waitUntil([&] { return toggle->isEnabled() && !toggle->isChecked(); }));
  // Switching off removes both unit files, not just the timer.
  EXPECT_FALSE(std::filesystem::exists(units / (kName + ".timer")));
  EXPECT_FALSE(std::filesystem::exists(units / (kName + ".service")));
}

}  // namespace
}  // namespace morvantide::ui
