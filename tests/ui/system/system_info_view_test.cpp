/*
 * Tests that the system information screen reads the machine's facts once when it opens and once
 * more for each change of the serial-number setting, and that the serial row always follows the
 * latest setting. Each test drives a SystemScreenFixture. Its fake reader records, for each
 * reading, whether the serial number was asked for, and its gate holds readings on the worker
 * until the test opens it. settle() waits for the application's jobs and then processes events, so
 * that results posted back to the view are handled before the checks run.
 */
#include "ui/system/system_info_view.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>

#include "platform/defaults_keys.h"
#include "ui/storage/screen_test_support.h"
#include "ui/system/system_screen_fixture.h"

namespace morvantide::ui {
namespace {

using morvantide::testing::processEvents;
using morvantide::testing::waitUntil;
using testing::clickCheckBox;

// Each test gets a fresh fixture, so the fake reader's list of recorded requests starts empty.
class SystemInfoViewTest : public ::testing::Test {
 protected:
  testing::SystemScreenFixture fixture;

  void SetUp() override {
    // The fake reader copies this Info and clears its serial number unless the reading asked for
    // it, so the serial value reaches the view only on a reading made with includeSerial true.
    fixture.systemInfo().info = {"ThinkPad X1", "Intel Core i7", "Debian GNU/Linux 12 (bookworm)", 17'179'869'184, 3725,
                                 "desk",        "PF2ABCDE"};
  }

  // The order matters: the jobs must finish before events are processed, so the replies they post
  // back are handled in that one pass. The other way round, a late reply could still be queued
  // when the checks run.
  void settle() {
    fixture.app().jobs().waitForIdle();
    processEvents();
  }

  static QStringList labels(SystemInfoView& view) {
    QStringList found;
    // Only captions named infoLabel are collected, in the order findChildren returns them; the
    // row-order comparisons below depend on that order.
    for (auto* label : view.findChildren<QLabel*>(QStringLiteral("infoLabel"))) found << label->text();
    return found;
  }
  static bool showsSerial(SystemInfoView& view) { return labels(view).contains(QStringLiteral("Serial Number")); }
};

TEST_F(SystemInfoViewTest, ReadsOnceOnOpeningAndOnceForEachChangeOfTheSetting) {
  // The gate is closed before the view exists, so its first reading is held and the state before
  // any result can be checked.
  fixture.systemInfo().gate.close();
  auto view = std::make_unique<SystemInfoView>(fixture.services());
  auto* toggle = view->findChild<QCheckBox*>(QStringLiteral("serialToggle"));
  // Before the first reading: only the progress indicator, no toggle.
  EXPECT_FALSE(view->findChild<QWidget*>(QStringLiteral("busy"))->isHidden());
  EXPECT_TRUE(toggle->isHidden());
  fixture.systemInfo().gate.open();
  settle();
  // There is exactly one reading, without the serial number, because the setting is off when this
  // test starts.
  EXPECT_EQ(fixture.systemInfo().requests(), std::vector<bool>{false});
  EXPECT_EQ(labels(*view), (QStringList{"Model", "Processor", "Linux", "Memory", "Host Name", "Uptime"}));
  EXPECT_FALSE(toggle->isHidden());

  // The click both saves the setting and starts exactly one more reading, and that reading asks
  // for the serial.
  clickCheckBox(toggle);
  settle();
  EXPECT_TRUE(fixture.app().services().defaults().boolValue(platform::defaults_keys::showSerialNumber));
  EXPECT_EQ(fixture.systemInfo().requests(), (std::vector<bool>{false, true}));
  EXPECT_EQ(labels(*view).back(), "Serial Number");

  // The setting stays: a new screen asks for the serial number in its one first reading.
  view = std::make_unique<SystemInfoView>(fixture.services());
  // The old view is destroyed when replaced. The new one reads the saved setting, so its single
  // first reading already includes the serial.
  settle();
  EXPECT_EQ(fixture.systemInfo().requests(), (std::vector<bool>{false, true, true}));
  EXPECT_TRUE(showsSerial(*view));
  EXPECT_TRUE(view->findChild<QCheckBox*>(QStringLiteral("serialToggle"))->isChecked());
}

TEST_F(SystemInfoViewTest, TheSerialNumberGoesAtOnceAndAnOlderReadingNeverBringsItBack) {
  (void)fixture.app().services().defaults().set(platform::defaults_keys::showSerialNumber, true);
  // With the setting on before the view opens, the first reading includes the serial number.
  SystemInfoView view(fixture.services());
  settle();
  ASSERT_TRUE(showsSerial(view));

  // Quick toggling: off, on, off, with every reading held until the end.
  fixture.systemInfo().gate.close();
  auto* toggle = view.findChild<QCheckBox*>(QStringLiteral("serialToggle"));
  // Unchecking hides the serial row from the data already held, while the new reading still waits
  // at the closed gate.
  clickCheckBox(toggle);
  processEvents();
  EXPECT_FALSE(showsSerial(view)) << "before the new reading comes";
  // The three clicks leave the setting off. Each click starts its own reading, so three readings
  // wait behind the first one, which was already done.
  clickCheckBox(toggle);
  clickCheckBox(toggle);
  fixture.systemInfo().gate.open();
  settle();
  // The held readings run on the pool's threads in whatever order they get there.
  EXPECT_THAT(fixture.systemInfo().requests(), ::testing::UnorderedElementsAre(true, false, true, false));
  // Whichever held reading finishes last, the view keeps the result that matches the current
  // setting, so the reading that included the serial does not put the row back.
  EXPECT_FALSE(showsSerial(view));
  EXPECT_FALSE(view.info()->serialNumber);
}

}  // namespace
}  // namespace morvantide::ui
