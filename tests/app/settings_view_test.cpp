/*
 * Exercises the settings form against the application's shared services, built by AppFixture over
 * a temporary home. The full disk access probe is swapped for a fake the test answers. Each
 * control writes only its own defaults key, and only when the user changes it. Open forms follow
 * writes from each other and from other threads. The access status is probed off the GUI thread
 * when the form is shown or asked, so tests wait on probe calls or isAccessGranted. Save failures,
 * the update controls before and after the updater exists, and the scope and About texts are also
 * covered.
 */
#include "app/settings_view.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include <pwd.h>
#include <unistd.h>

#include <memory>
#include <string_view>
#include <thread>
#include <vector>

#include "app/app.h"
#include "app/kit/elided_label.h"
#include "engine/common/location_profile.h"
#include "platform/defaults_keys.h"
#include "platform/testing/fake_full_disk_access_probe.h"
#include "platform/testing/faulty_file_system.h"
#include "support/app_fixture.h"

namespace morvantide::app {
namespace {

namespace keys = platform::defaults_keys;
using morvantide::testing::processEvents;
using morvantide::testing::waitUntil;

// The six keys the form writes.
constexpr std::string_view kFormKeys[] = {keys::safeMode,          keys::autoScanEnabled,  keys::autoScanIntervalDays,
                                          keys::notifyOnLowStorage, keys::notifyAfterScan, keys::fullDiskAccessEnabled};

// The application's shared objects over a fixture home, with an access probe a test answers.
class SettingsViewTest : public ::testing::Test {
 protected:
  // The fixture's callback puts a fake probe, answering "not granted", into the platform services
  // and keeps a raw pointer to it. The platform services own the probe.
  SettingsViewTest()
      : fixture_({"morvantide"}, [this](PlatformServices& platform) {
          auto probe = std::make_unique<platform::testing::FakeFullDiskAccessProbe>(false);
          probe_ = probe.get();
          platform.fullDiskAccessProbe = std::move(probe);
        }) {}

  std::unique_ptr<SettingsView> makeForm() {
    // Showing the form and processing events starts its work on appearance, such as the first
    // access check.
    auto form = std::make_unique<SettingsView>(fixture_.screenServices());
    form->show();
    processEvents();
    return form;
  }

  template <typename T>
  static T* find(SettingsView& form, const char* name) {
    auto* widget = form.findChild<T*>(QString::fromLatin1(name));
    // A missing widget is reported by name in the failure output.
    EXPECT_NE(widget, nullptr) << name;
    return widget;
  }
  static QCheckBox* toggle(SettingsView& form, const char* name) { return find<QCheckBox>(form, name); }

  platform::DefaultsStore& defaults() { return fixture_.services().defaults(); }

  // Declared before fixture_, so this nullptr initializer runs before fixture_ is built. It cannot
  // overwrite the pointer the constructor callback stores.
  platform::testing::FakeFullDiskAccessProbe* probe_ = nullptr;
  morvantide::testing::AppFixture fixture_;
};

TEST_F(SettingsViewTest, AFreshStoreShowsTheDefaultsAndNothingIsWrittenUntilAControlChanges) {
  auto form = makeForm();
  EXPECT_TRUE(toggle(*form, "safeModeToggle")->isChecked());
  EXPECT_FALSE(toggle(*form, "autoScanToggle")->isChecked());
  EXPECT_TRUE(find<QWidget>(*form, "frequencyRow")->isHidden());
  EXPECT_TRUE(find<QWidget>(*form, "frequencyCaption")->isHidden());
  EXPECT_TRUE(toggle(*form, "notifyOnLowStorageToggle")->isChecked());
  EXPECT_TRUE(toggle(*form, "notifyAfterScanToggle")->isChecked());
  EXPECT_FALSE(toggle(*form, "fullDiskAccessToggle")->isChecked());
  // A fresh store holds none of the form's keys. The checked states above are the form's own
  // defaults, not stored values.
  for (const auto key : kFormKeys) EXPECT_FALSE(defaults().object(key)) << key;

  // Automatic scans on: the frequency shows "Weekly", and only the toggle's key is written.
  toggle(*form, "autoScanToggle")->click();
  processEvents();
  EXPECT_EQ(defaults().object(keys::autoScanEnabled), platform::DefaultsValue(true));
  auto* frequency = find<QComboBox>(*form, "frequencyPicker");
  EXPECT_FALSE(find<QWidget>(*form, "frequencyRow")->isHidden());
  EXPECT_FALSE(find<QWidget>(*form, "frequencyCaption")->isHidden());
  EXPECT_EQ(frequency->currentText(), "Weekly");
  EXPECT_FALSE(defaults().object(keys::autoScanIntervalDays));
  // Picking what is shown writes nothing; picking another writes its days.
  emit frequency->activated(frequency->findText(QStringLiteral("Weekly")));
  EXPECT_FALSE(defaults().object(keys::autoScanIntervalDays));
  frequency->setCurrentIndex(frequency->findText(QStringLiteral("Monthly")));
  emit frequency->activated(frequency->currentIndex());
  // "Monthly" is stored as 30 days.
  EXPECT_EQ(defaults().object(keys::autoScanIntervalDays), platform::DefaultsValue(std::int64_t{30}));

  // Off again: the picker and its caption go, the stored interval stays.
  toggle(*form, "autoScanToggle")->click();
  processEvents();
  EXPECT_TRUE(find<QWidget>(*form, "frequencyRow")->isHidden());
  EXPECT_TRUE(find<QWidget>(*form, "frequencyCaption")->isHidden());
  // Hiding the picker leaves the stored interval of 30 in place.
  EXPECT_EQ(defaults().integerValue(keys::autoScanIntervalDays), 30);

  // Each toggle writes its own key and nothing else.
  toggle(*form, "notifyOnLowStorageToggle")->click();
  // notifyOnLowStorage starts checked, so one click stores false. No other key is written.
  EXPECT_EQ(defaults().object(keys::notifyOnLowStorage), platform::DefaultsValue(false));
  EXPECT_FALSE(defaults().object(keys::notifyAfterScan));
  EXPECT_FALSE(defaults().object(keys::safeMode));
  EXPECT_FALSE(defaults().object(keys::fullDiskAccessEnabled));
}

TEST_F(SettingsViewTest, TheAccessRowShowsTheLastCheckAndIsCheckedAgainWhenAskedOrShown) {
  auto form = makeForm();
  // The first check runs off the GUI thread once the form is shown. The test waits for it, then
  // lets its result reach the widgets.
  ASSERT_TRUE(waitUntil([&] { return probe_->calls() >= 1; }));
  processEvents();
  auto* text = find<QLabel>(*form, "accessStatusText");
  EXPECT_FALSE(form->isAccessGranted());
  EXPECT_EQ(text->text(), "Full Disk Access is not granted \u2014 system caches will be skipped even if enabled above.");
  EXPECT_FALSE(find<QWidget>(*form, "accessDeniedSymbol")->isHidden());
  EXPECT_TRUE(find<QWidget>(*form, "accessGrantedSymbol")->isHidden());

  // The toggle on, access still not granted: the warning stays, and so does the toggle.
  toggle(*form, "fullDiskAccessToggle")->click();
  EXPECT_TRUE(defaults().boolValue(keys::fullDiskAccessEnabled));
  EXPECT_TRUE(toggle(*form, "fullDiskAccessToggle")->isChecked());

  probe_->setGranted(true);
  const int calls = probe_->calls();
  find<QPushButton>(*form, "refreshAccessButton")->click();
  ASSERT_TRUE(waitUntil([&] { return form->isAccessGranted(); }));
  // One press on the refresh button makes exactly one more probe call.
  EXPECT_EQ(probe_->calls(), calls + 1);
  EXPECT_EQ(text->text(), "Full Disk Access is granted.");
  EXPECT_FALSE(find<QWidget>(*form, "accessGrantedSymbol")->isHidden());
  EXPECT_TRUE(find<QWidget>(*form, "accessDeniedSymbol")->isHidden());

  // Shown again, it checks again.
  probe_->setGranted(false);
  // Hiding and showing the form triggers another check, which now sees access denied.
  form->hide();
  form->show();
  ASSERT_TRUE(waitUntil([&] { return !form->isAccessGranted(); }));

  // There is no access pane to open here: the button says so and opens nothing.
  auto* note = find<QLabel>(*form, "fullDiskAccessNote");
  EXPECT_TRUE(note->isHidden());
  find<QPushButton>(*form, "openFullDiskAccessButton")->click();
  EXPECT_FALSE(note->isHidden());
  EXPECT_TRUE(note->text().startsWith(QStringLiteral("Linux has no Full Disk Access setting")));
  // The button only reveals the note and opens nothing in the workspace.
  EXPECT_TRUE(fixture_.workspace().opened.empty());
}

TEST_F(SettingsViewTest, WhereTheSystemHasNoSuchPermissionTheScopeSaysInOneLineWhatHappensInstead) {
  auto form = makeForm();
  // While the probe reports the permission exists, the one-line replacement is not built at all.
  EXPECT_EQ(form->findChild<QLabel*>(QStringLiteral("fullDiskAccessInstead")), nullptr);
  EXPECT_FALSE(find<QWidget>(*form, "fullDiskAccessSection")->isHidden());

  probe_->setAvailable(false);
  // Assigning a new form destroys the old one. The new form reads the probe's "not available"
  // answer when built.
  form = makeForm();
  auto* instead = find<QLabel>(*form, "fullDiskAccessInstead");
  ASSERT_NE(instead, nullptr);
  EXPECT_TRUE(instead->isVisible());
  EXPECT_TRUE(find<QWidget>(*form, "scopeSection")->isAncestorOf(instead));
  EXPECT_EQ(instead->text(), QStringLiteral("Morvantide reads what your account can read. It cleans your home folder "
                                            "and your private temporary folder, never the system's shared caches and "
                                            "logs or other users' files."));
  // No section, heading, switch, status or button for a permission that is not there: nothing says
  // "not granted" of what cannot be granted.
  EXPECT_TRUE(find<QWidget>(*form, "fullDiskAccessSection")->isHidden());
  for (auto* label : form->findChildren<QLabel*>()) {
    // Only labels visible within the form are checked, since hidden parts may still hold the
    // permission's name.
    if (!label->isVisibleTo(form.get())) continue;
    EXPECT_FALSE(label->text().contains("Full Disk Access")) << label->text().toStdString();
  }
  EXPECT_FALSE(toggle(*form, "fullDiskAccessToggle")->isVisible());
}

TEST_F(SettingsViewTest, TwoFormsFollowEachOthersChangesAndTheStores) {
  auto first = makeForm();
  auto second = makeForm();
  toggle(*first, "safeModeToggle")->click();
  toggle(*first, "autoScanToggle")->click();
  processEvents();
  // The second form shows the first form's changes: safe mode off and automatic scans on, with the
  // frequency row shown.
  EXPECT_FALSE(toggle(*second, "safeModeToggle")->isChecked());
  EXPECT_TRUE(toggle(*second, "autoScanToggle")->isChecked());
  EXPECT_FALSE(find<QWidget>(*second, "frequencyRow")->isHidden());

  // Another writer (the Automation screen's picker), from another thread.
  std::thread([&] { (void)defaults().set(keys::autoScanIntervalDays, std::int64_t{1}); }).join();
  processEvents();
  for (auto* form : {first.get(), second.get()}) EXPECT_EQ(find<QComboBox>(*form, "frequencyPicker")->currentText(), "Daily");

  // A form that is gone hears nothing more, and the other goes on.
  first.reset();
  toggle(*second, "notifyAfterScanToggle")->click();
  processEvents();
  // notifyAfterScan starts checked, so the second form's click stores false even with the first
  // form gone.
  EXPECT_FALSE(defaults().boolValue(keys::notifyAfterScan));
}

TEST_F(SettingsViewTest, TheUpdateToggleReadsOnAndDropsChangesUntilTheUpdaterExists) {
  auto form = makeForm();
  auto* automatic = toggle(*form, "automaticUpdatesToggle");
  // Before launch there is no updater. The toggle shows on, snaps back when clicked, and the check
  // button reaches nothing.
  EXPECT_TRUE(automatic->isChecked());
  automatic->click();
  EXPECT_TRUE(automatic->isChecked());
  find<QPushButton>(*form, "checkForUpdatesNowButton")->click();

  // Finishing launch creates the updater. From then on the toggle and the button pass through to
  // it.
  fixture_.delegate().applicationDidFinishLaunching();
  processEvents();
  auto* updater = static_cast<morvantide::testing::CountingUpdater*>(fixture_.delegate().updaterController());
  ASSERT_NE(updater, nullptr);
  EXPECT_EQ(updater->checks, 0) << "the check asked before launch went nowhere";
  updater->automatic = true;
  automatic->click();
  // The click turns the updater's automatic flag off and the toggle follows it.
  EXPECT_FALSE(updater->automatic);
  EXPECT_FALSE(automatic->isChecked());
  find<QPushButton>(*form, "checkForUpdatesNowButton")->click();
  EXPECT_EQ(updater->checks, 1);
}

TEST(SettingsWrites, ASettingThatCannotBeSavedHoldsForTheRunAndTheUserIsToldWhy) {
  platform::testing::FaultyFileSystem fs;
  morvantide::testing::AppFixture fixture({"morvantide"}, [&](PlatformServices& platform) {
    platform.fileSystem = &fs;
    // Storage is scanned serially in this fixture.
    platform.storageStrategy = engine::ScanStrategy::serial;
  });
  SettingsView form(fixture.screenServices());
  form.show();
  processEvents();
  // Every file create now fails with ENOSPC, so saving the defaults file fails.
  fs.failAll(platform::testing::FsOperation::create, ENOSPC);
  form.findChild<QCheckBox*>(QStringLiteral("notifyAfterScanToggle"))->click();
  processEvents();
  // The unchecked toggle is read back as false though it was never saved: the change is kept in
  // memory for the run.
  EXPECT_FALSE(fixture.services().defaults().boolValue(keys::notifyAfterScan));
  auto* message = form.findChild<QMessageBox*>(QStringLiteral("writeFailedMessage"));
  ASSERT_NE(message, nullptr);
  EXPECT_EQ(message->text(), QStringLiteral("The setting could not be saved."));
  // The message names the defaults file and the system's text for ENOSPC.
  EXPECT_EQ(message->informativeText(),
            QStringLiteral("“%1” could not be written: No space left on device. The change holds until "
                           "Morvantide quits.")
                .arg(QString::fromStdString(fixture.services().defaults().file().string())));
}

TEST_F(SettingsViewTest, TheScopeNamesTheAccountAndTheHomeFolder) {
  auto form = makeForm();
  auto* account = find<ElidedLabel>(*form, "accountValue");
  // The account name is read off the GUI thread, so the test waits for it to arrive.
  ASSERT_TRUE(waitUntil([&] { return !account->fullText().isEmpty(); }));
  // The expected name is the login name of the effective user, as the user database gives it.
  EXPECT_EQ(account->fullText(), QString::fromLocal8Bit(getpwuid(geteuid())->pw_name));
  EXPECT_EQ(find<ElidedLabel>(*form, "homeFolderValue")->fullText(),
            QString::fromStdString(fixture_.home().path().string()));
}

// A cache folder kept on another disk is cleaned where it lies: the scope said Morvantide read and
// cleaned only inside the home folder, and only a notification told otherwise.
TEST(SettingsScope, NamesTheCacheFolderItCleansOutsideTheHomeFolder) {
  morvantide::testing::TempDir disk;
  std::filesystem::create_directories(disk / "cache");
  morvantide::testing::AppFixture fixture({"morvantide"}, [&](PlatformServices& platform) {
    platform.locations = &engine::linuxLayout();
    auto& env = static_cast<platform::testing::FakeEnvironment&>(*platform.environment);
    // The fake environment takes the real user id. The cache home is set to a folder on the other
    // temp dir, outside the home folder.
    env.setUserId(::getuid());
    env.setCacheHome(disk / "cache");
  });
  SettingsView form(fixture.screenServices());
  auto* scope = form.findChild<QLabel*>(QStringLiteral("scopeText"));
  ASSERT_NE(scope, nullptr);
  // Until the cache folder has been read, the scope claims only the home folder.
  EXPECT_TRUE(scope->text().startsWith("Morvantide only reads and cleans inside this home folder")) << "until read";
  const QString expected = QStringLiteral("Morvantide reads and cleans inside this home folder and in your cache "
                                          "folder ") +
                           QString::fromStdString((disk / "cache").string()) +
                           QStringLiteral(", which lies outside it: what it moves from there goes to the Trash of the "
                                          "disk it lies on. It never modifies system files, other user accounts, or "
                                          "anything requiring administrator rights.");
  // Once read, the text names the outside cache folder and says that moved items go to that disk's
  // Trash.
  EXPECT_TRUE(waitUntil([&] { return scope->text() == expected; })) << scope->text().toStdString();
  // Waits for the form's background jobs before the form, the fixture and the temp dir are
  // destroyed.
  fixture.jobs().waitForIdle();
}

// About named "mail" cleanup, which this program does not do here.
TEST_F(SettingsViewTest, AboutNamesTheVersionThisProgramReportsAndWhatItDoes) {
  auto form = makeForm();
  const QString version = applicationVersion();
  // The version line starts with the version the program reports, followed by its build number in
  // parentheses.
  EXPECT_TRUE(find<QLabel>(*form, "versionValue")->text().startsWith(version + QStringLiteral(" (")));
  // The caption is "v", the same version, then the feature list.
  EXPECT_EQ(find<QLabel>(*form, "aboutCaption")->text(),
            QStringLiteral("v") + version +
                QStringLiteral(": unified Smart Scan, browser/downloads cleanup, Space Map treemap, tray quick "
                               "clean, and update checks."));
}

}  // namespace
}  // namespace morvantide::app
