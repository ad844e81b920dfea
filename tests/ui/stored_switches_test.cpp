// Every switch, tick box and picker that keeps a setting, changed as an assistive tool changes it
// (a box's toggle action, a choice selected in a picker's open list), stores what it then shows;
// and a screen built again shows it too.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleInterface>
#include <QComboBox>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/app_navigator.h"
#include "app/settings_view.h"
#include "engine/cleaning/automation_scheduler.h"
#include "engine/common/location_profile.h"
#include "platform/defaults_keys.h"
#include "platform/defaults_store.h"
#include "platform/linux/systemd_launch_scheduler.h"
#include "support/app_fixture.h"
#include "support/temp_dir.h"
#include "ui/cleaning/automation_view.h"
#include "ui/cleaning/smart_clean_view.h"
#include "ui/system/system_info_view.h"

namespace morvantide::ui {
namespace {

namespace keys = platform::defaults_keys;
using morvantide::testing::processEvents;
using morvantide::testing::waitUntil;

std::string onOff(bool on) { return on ? "on" : "off"; }

// What a control shows: "on" or "off" for a box, the chosen entry's text for a picker.
std::string shownBy(QWidget* control) {
  if (auto* box = qobject_cast<QAbstractButton*>(control)) return onOff(box->isChecked());
  return qobject_cast<QComboBox*>(control)->currentText().toStdString();
}

// Changes `control` as a screen reader, switch access or voice control does: a box through its
// toggle action; a picker by opening its list with its own action and selecting, in the list, the
// entry after the one it shows.
void changeAsAnAssistiveTool(QWidget* control) {
  auto* accessible = QAccessible::queryAccessibleInterface(control);
  ASSERT_NE(accessible, nullptr);
  ASSERT_NE(accessible->actionInterface(), nullptr);
  if (qobject_cast<QAbstractButton*>(control) != nullptr) {
    ASSERT_TRUE(accessible->actionInterface()->actionNames().contains(QAccessibleActionInterface::toggleAction()));
    accessible->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    return;
  }
  auto* picker = qobject_cast<QComboBox*>(control);
  accessible->actionInterface()->doAction(QAccessibleActionInterface::showMenuAction());
  ASSERT_TRUE(waitUntil([&] { return picker->view()->isVisible(); }));
  auto* list = accessible->child(0);
  ASSERT_NE(list, nullptr);
  ASSERT_NE(list->tableInterface(), nullptr);
  ASSERT_TRUE(list->tableInterface()->selectRow((picker->currentIndex() + 1) % picker->count()));
}

// The application over a Linux fixture home whose schedule is a systemd user timer in the home's
// config folder, with the updater started, and a cache written an hour ago: safe mode keeps it
// out of a scan.
class StoredSwitches : public ::testing::Test {
 protected:
  enum class Screen { settings, automation, smartClean, systemInformation };

  StoredSwitches()
      : fixture_({"morvantide"}, [](app::PlatformServices& platform) {
          platform.locations = &engine::linuxLayout();
          platform.launchScheduler = std::make_unique<platform::SystemdLaunchScheduler>(
              *platform.environment, *platform.fileSystem, *platform.commandRunner);
        }) {
    fixture_.delegate().applicationDidFinishLaunching();
    morvantide::testing::writeFile(recentCache_ / "blob", "written an hour ago");
    for (const auto& path : {recentCache_ / "blob", recentCache_}) {
      morvantide::testing::setModificationTime(path, fixture_.environment().now() - std::chrono::hours(1));
    }
  }
  ~StoredSwitches() override { fixture_.jobs().waitForIdle(); }

  std::unique_ptr<QWidget> open(Screen screen) {
    std::unique_ptr<QWidget> built;
    switch (screen) {
      case Screen::settings:
        built = std::make_unique<app::SettingsView>(fixture_.screenServices());
        break;
      case Screen::automation:
        built = std::make_unique<AutomationView>(fixture_.screenServices());
        break;
      case Screen::smartClean:
        built = std::make_unique<SmartCleanView>(fixture_.screenServices(), navigator_);
        break;
      case Screen::systemInformation:
        built = std::make_unique<SystemInfoView>(fixture_.screenServices());
        break;
    }
    built->resize(900, 900);
    built->show();
    settle();
    return built;
  }

  // Lets every job and every answer it queued run: a change of a setting is heard on the
  // screens' thread, and may ask the scheduler again.
  void settle() {
    for (int round = 0; round < 3; ++round) {
      processEvents();
      fixture_.jobs().waitForIdle();
    }
    processEvents();
  }

  // What a restart would read from the settings file.
  platform::DefaultsStore storedSettings() {
    return platform::DefaultsStore(platform::systemFileSystem(), fixture_.services().defaults().file());
  }
  std::string setting(std::string_view key) { return onOff(storedSettings().boolValue(key)); }
  std::string storedFrequency() {
    const auto days = storedSettings().integerValue(keys::autoScanIntervalDays);
    return days == 1 ? "Daily" : days == 30 ? "Monthly" : "Weekly";
  }

  std::filesystem::path timer() const {
    return fixture_.home().path() / ".config/systemd/user" /
           (std::string(engine::AutomationScheduler::scheduleName) + ".timer");
  }
  std::string timerWritten() const { return onOff(std::filesystem::exists(timer())); }
  // The calendar the timer runs on, as the picker names it.
  std::string timerCalendar() const {
    const auto text = QString::fromStdString(morvantide::testing::readFile(timer()));
    const auto calendar = text.section(QStringLiteral("OnCalendar="), 1, 1).section(QLatin1Char('\n'), 0, 0);
    return (calendar.left(1).toUpper() + calendar.mid(1)).toStdString();
  }

  std::string automaticUpdateChecks() {
    return onOff(static_cast<morvantide::testing::CountingUpdater*>(fixture_.delegate().updaterController())->automatic);
  }

  // Whether the next smart scan keeps the recent cache out, as safe mode does.
  std::string safeModeOfTheNextScan() {
    bool done = false;
    fixture_.scanState().runSmartScan(nullptr, [&] { done = true; });
    if (!waitUntil([&] { return done; }, 30'000)) return "no scan";
    const auto& junk = fixture_.scanState().smartScanResult()->junkItems;
    return onOff(std::none_of(junk.begin(), junk.end(), [&](const auto& item) { return item.url == recentCache_; }));
  }

  morvantide::testing::AppFixture fixture_;
  app::AppNavigator navigator_;
  const std::filesystem::path recentCache_ = fixture_.home().path() / ".cache/recent-app";
};

TEST_F(StoredSwitches, EachStoresWhatItShowsAfterAnAssistiveToolChangedIt) {
  using Reading = std::function<std::string()>;
  struct Row {
    Screen screen;
    const char* control;
    // Where what the control stands for is kept, each read as the control would show it.
    std::vector<Reading> stored;
  };
  const auto settingOf = [this](std::string_view key) { return Reading([this, key] { return setting(key); }); };
  const Reading frequency = [this] { return storedFrequency(); };
  const Reading nextScan = [this] { return safeModeOfTheNextScan(); };
  // In order: the Settings frequency picker shows only while automatic scans are on, and the
  // Automation screen's only while its schedule is.
  const std::vector<Row> rows = {
      {Screen::settings, "safeModeToggle", {settingOf(keys::safeMode), nextScan}},
      {Screen::settings, "autoScanToggle", {settingOf(keys::autoScanEnabled)}},
      {Screen::settings, "frequencyPicker", {frequency}},
      {Screen::settings, "notifyOnLowStorageToggle", {settingOf(keys::notifyOnLowStorage)}},
      {Screen::settings, "notifyAfterScanToggle", {settingOf(keys::notifyAfterScan)}},
      {Screen::settings, "fullDiskAccessToggle", {settingOf(keys::fullDiskAccessEnabled)}},
      {Screen::settings, "automaticUpdatesToggle", {[this] { return automaticUpdateChecks(); }}},
      {Screen::automation, "automationToggle", {[this] { return timerWritten(); }}},
      {Screen::automation, "frequencyPicker", {frequency, [this] { return timerCalendar(); }}},
      {Screen::smartClean, "safeModeToggle", {settingOf(keys::safeMode), nextScan}},
      {Screen::systemInformation, "serialToggle", {settingOf(keys::showSerialNumber)}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.control);
    auto screen = open(row.screen);
    auto* control = screen->findChild<QWidget*>(QString::fromLatin1(row.control));
    ASSERT_NE(control, nullptr);
    ASSERT_TRUE(control->isVisible());
    ASSERT_TRUE(control->isEnabled());
    const std::string before = shownBy(control);

    changeAsAnAssistiveTool(control);
    settle();
    ASSERT_TRUE(waitUntil([&] { return control->isEnabled(); }));
    const std::string shown = shownBy(control);
    EXPECT_NE(shown, before);
    if (auto* picker = qobject_cast<QComboBox*>(control)) {
      EXPECT_FALSE(picker->view()->isVisible());
    }
    for (const auto& read : row.stored) EXPECT_EQ(read(), shown);

    // Built again, the screen shows what was stored.
    screen.reset();
    screen = open(row.screen);
    EXPECT_EQ(shownBy(screen->findChild<QWidget*>(QString::fromLatin1(row.control))), shown);
  }
}

}  // namespace
}  // namespace morvantide::ui
