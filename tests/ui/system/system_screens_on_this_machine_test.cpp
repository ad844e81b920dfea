// Every system screen on this machine's own readers (/proc, /sys, the volume of "/"): each opens,
// takes its first reading and shows what was read or the text for an unknown figure, never an
// alarm that no reading supports. The figures themselves differ from machine to machine.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "app/kit/stat_card_grid.h"
#include "app/kit/stat_card_view.h"
#include "support/app_fixture.h"
#include "ui/system/battery_view.h"
#include "ui/system/benchmarks_view.h"
#include "ui/system/cpu_monitor_view.h"
#include "ui/system/memory_optimizer_view.h"
#include "ui/system/network_view.h"
#include "ui/system/privacy_view.h"
#include "ui/system/security_view.h"
#include "ui/system/ssd_health_view.h"
#include "ui/system/system_info_view.h"
#include "ui/system/vesk_assistant_view.h"

namespace morvantide::ui {
namespace {

using morvantide::testing::processEvents;
using morvantide::testing::waitUntil;

// Collects the value of every stat card under the screen, whatever grid holds it, in the order
// findChildren returns them.
QStringList cardValues(QWidget& screen) {
  QStringList values;
  for (auto* card : screen.findChildren<app::StatCardView*>()) values << card->value();
  return values;
}

// A name that matches no child counts as not shown. isHidden reflects only the widget's own hidden
// flag, not its ancestors'.
bool shown(QWidget& screen, const char* name) {
  auto* widget = screen.findChild<QWidget*>(QString::fromLatin1(name));
  return widget != nullptr && !widget->isHidden();
}

TEST(SystemScreensOnThisMachine, EveryScreenShowsItsFirstReadingWithoutAFalseAlarm) {
  morvantide::testing::AppFixture fixture;
  const auto& services = fixture.screenServices();
  // Real readers can be slow on a busy machine, so each wait allows up to 20 seconds. An ASSERT
  // failure stops the test at the first screen that never finishes.
  constexpr int kTimeoutMs = 20000;

  {
    // Each screen lives in its own block, so it is destroyed before the next one opens.
    MemoryOptimizerView memory(services);
    ASSERT_TRUE(waitUntil([&] { return !memory.isLoading(); }, kTimeoutMs));
    // The list cannot be empty, because the test's own process is running.
    EXPECT_FALSE(memory.topProcesses().empty()) << "this test runs in a process of its own";
    EXPECT_LE(memory.topProcesses().size(), MemoryOptimizerView::processLimit);
  }
  {
    CPUMonitorView cpu(services);
    ASSERT_TRUE(waitUntil([&] { return !cpu.isReading(); }, kTimeoutMs));
    EXPECT_FALSE(cpu.topProcesses().empty());
  }
  {
    BatteryView battery(services);
    ASSERT_TRUE(waitUntil([&] { return battery.detail().has_value(); }, kTimeoutMs));
  }
  {
    SSDHealthView ssd(services);
    ASSERT_TRUE(waitUntil([&] { return ssd.disk().has_value(); }, kTimeoutMs));
    processEvents();
    // Linux reads no SMART status without privileges: the plain note, never the warning.
    EXPECT_EQ(shown(ssd, "smartWarning"), ssd.disk()->smartStatus && *ssd.disk()->smartStatus != "Verified");
    EXPECT_EQ(shown(ssd, "smartUnknown"), !ssd.disk()->smartStatus);
    for (const auto& value : cardValues(ssd)) EXPECT_FALSE(value.isEmpty());
  }
  {
    NetworkView network(services);
    ASSERT_TRUE(waitUntil([&] { return network.snapshot().has_value(); }, kTimeoutMs));
    const auto values = cardValues(network);
    ASSERT_GE(values.size(), 2);
    // The first two cards are rates, so their text ends in /s whatever figures were read.
    EXPECT_TRUE(values[0].endsWith("/s") && values[1].endsWith("/s"));
  }
  {
    SecurityView security(services);
    ASSERT_TRUE(waitUntil([&] { return security.status().has_value(); }, kTimeoutMs));
    processEvents();
    // Linux has no app verification: the screen shows disk encryption and the firewall alone.
    EXPECT_EQ(security.findChildren<QWidget*>("securityRow").size(), 2);
    EXPECT_FALSE(security.status()->gatekeeperEnabled);
    // The warning follows the reading: it shows exactly when the status reports encryption as off.
    EXPECT_EQ(shown(security, "encryptionWarning"), security.status()->fileVaultEnabled == false);
  }
  {
    BenchmarksView benchmarks(services);
    processEvents();
    // Benchmarks run only on request, so a freshly opened screen shows its no-result note.
    EXPECT_TRUE(shown(benchmarks, "noResult"));
  }
  {
    SystemInfoView info(services);
    ASSERT_TRUE(waitUntil([&] { return info.info().has_value(); }, kTimeoutMs));
    processEvents();
    EXPECT_FALSE(info.info()->serialNumber) << "the serial number is read only when the setting is on";
    QStringList values;
    for (auto* value : info.findChildren<QLabel*>("infoValue")) values << value->text();
    // There are six value rows, one per caption row that is shown while the serial setting is off.
    ASSERT_EQ(values.size(), 6);
    for (const auto& value : values) EXPECT_FALSE(value.isEmpty());
    // Index 5 is the last row. The em dash is the text the screen uses for an unknown figure.
    EXPECT_NE(values[5], "\u2014") << "the time since start-up is known";
  }
  {
    VeskAssistantView assistant(services);
    assistant.findChild<QLineEdit*>("questionField")->setText("how much disk space is left?");
    QTest::mouseClick(assistant.findChild<QPushButton*>("sendButton"), Qt::LeftButton);
    // The reply is checked right after the click, with no settle, so this answer must be produced
    // without waiting for a job.
    EXPECT_TRUE(assistant.messages().back().startsWith("Storage is "));
  }
  {
    PrivacyView privacy(services);
    // All seven shortcut cells exist whatever the desktop offers. Those that cannot act are hidden
    // rather than removed.
    EXPECT_EQ(privacy.cells().size(), 7u);
  }
  // Jobs started by the screens may still be running after the screens close. Waiting for them and
  // processing events lets them end before the fixture is torn down.
  fixture.jobs().waitForIdle();
  processEvents();
}

}  // namespace
}  // namespace morvantide::ui
