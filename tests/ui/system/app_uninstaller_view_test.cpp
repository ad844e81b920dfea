/*
 * Drives the uninstaller screen from end to end over a fixture home. Bundles are written into its
 * Applications folder, a scripted command runner answers the architecture query for each
 * executable, and access times stand for when each app was last opened. The tests then click
 * through the list, the confirmation sheet and the move to the trash. Helpers find rows by object
 * name, open a sheet and wait for its leftover search, and wait until the sheet is gone.
 * servicesMovingThrough swaps the inventory factory so moves pass through a gated or refusing
 * trash, or reads fail through a hooked file system. A second fixture runs the screen over a Linux
 * desktop whose applications come from packages, Flatpak, AppImages, system folders and the user's
 * own entries.
 */
#include "ui/system/app_uninstaller_view.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>
#include <QTest>

#include <ctime>
#include <optional>
#include <set>
#include <stdexcept>
#include <map>
#include <string>
#include <vector>

#include "app/kit/busy_view.h"
#include "app/kit/elided_label.h"
#include "app/kit/reveal_button.h"
#include "app/kit/styled_label.h"
#include "app/kit/text_formats.h"
#include "core/byte_count_format.h"
#include "platform/paths.h"
#include "platform/testing/scripted_command_runner.h"
#include "support/accessible_reading.h"
#include "support/app_fixture.h"
#include "support/hook_file_system.h"
#include "ui/system/capsule_badge.h"
#include "ui/system/desktop_screen_fixture.h"
#include "ui/system/system_screen_test_support.h"
#include "ui/system/uninstall_confirmation_view.h"

namespace morvantide::ui {
namespace {

namespace fs = std::filesystem;
using engine::PaletteColor;
using morvantide::testing::processEvents;
using morvantide::testing::waitUntil;
using morvantide::testing::writeFile;
using morvantide::testing::writeFileOfSize;
using testing::Gate;
using testing::GatedTrash;
using testing::rowWidgets;
using Names = std::vector<std::string>;

// Replies the scripted `file -b` gives for an executable. Only the x86_64-only text makes an app
// intel-only; the universal reply, the arm64 reply and text naming neither do not.
constexpr auto kIntel = "Mach-O 64-bit executable x86_64";
constexpr auto kUniversal = "Mach-O universal binary with 2 architectures: [x86_64:Mach-O 64-bit executable x86_64] "
                            "[arm64:Mach-O 64-bit executable arm64]";
constexpr auto kArm = "Mach-O 64-bit executable arm64";

// A local time of the test's zone, `days` calendar days before (or after) the fixture's today.
platform::SystemTime dayOffset(int days, int hour = 12) {
  // Month 5 is zero-based. tm_mday may fall outside its month, and mktime normalises it: days =
  // -30 gives a day of -15, which becomes the matching day of an earlier month. This keeps every
  // offset exact in calendar days.
  std::tm time{};
  time.tm_year = 2026 - 1900;
  time.tm_mon = 5;
  time.tm_mday = 15 + days;
  time.tm_hour = hour;
  // Left to mktime so an hour keeps its local meaning on either side of a clock change.
  time.tm_isdst = -1;
  return std::chrono::system_clock::from_time_t(std::mktime(&time));
}

// Sets only the access time and leaves the modification time as it was through UTIME_OMIT.
// AT_SYMLINK_NOFOLLOW touches a link itself rather than its target. The badges of the first test
// show the inventory reads this time as when the app was last opened.
void setAccessTime(const fs::path& path, platform::SystemTime time) {
  const auto seconds = std::chrono::system_clock::to_time_t(time);
  const timespec times[2] = {{seconds, 0}, {0, UTIME_OMIT}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
}

// Waits for the list to be read and its rows laid out.
bool loaded(AppUninstallerView& view) {
  // Returns whether the reading ended within waitUntil's limit; the extra processEvents lets the
  // rows it produced be laid out before a caller inspects them.
  const bool read = waitUntil([&] { return !view.isLoading(); });
  processEvents();
  return read;
}

// Found by object name; null before the screen has built its list.
RowList* list(QWidget& view) { return view.findChild<RowList*>(QStringLiteral("appList")); }

// Names in display order, read from each row's appName label.
Names rowNames(AppUninstallerView& view) {
  Names names;
  for (auto* row : rowWidgets(list(view))) {
    names.push_back(row->findChild<app::StyledLabel*>(QStringLiteral("appName"))->text().toStdString());
  }
  return names;
}

// First row whose name matches exactly, or nullptr, which callers use to check that an app left
// the list.
QWidget* row(AppUninstallerView& view, const std::string& name) {
  for (auto* each : rowWidgets(list(view))) {
    if (each->findChild<app::StyledLabel*>(QStringLiteral("appName"))->text().toStdString() == name) return each;
  }
  return nullptr;
}

// Shows the screen, opens the sheet of the row `name` once the list is read and waits until the
// sheet has looked for leftovers.
UninstallConfirmationView* openSheet(AppUninstallerView& view, const std::string& name) {
  // Shown first: the sheet is only accepted once it is visible, and an unshown screen would fail
  // that check.
  view.show();
  // Every failing step returns nullptr so the caller's ASSERT_NE stops the test instead of
  // dereferencing.
  if (!loaded(view) || row(view, name) == nullptr) return nullptr;
  QTest::mouseClick(row(view, name)->findChild<QPushButton*>(QStringLiteral("uninstallButton")), Qt::LeftButton);
  auto* sheet = view.pendingUninstall();
  if (sheet == nullptr || !sheet->isVisible()) return nullptr;
  // The sheet returns only after its leftover search, so callers may read its rows and totals at
  // once.
  return waitUntil([&] { return !sheet->isLoading(); }) ? sheet : nullptr;
}

// Both conditions are needed: pendingUninstall can clear before the sheet widget is destroyed.
// processEvents inside the wait lets that deferred destruction run.
bool sheetClosed(AppUninstallerView& view) {
  return waitUntil([&] {
    processEvents();
    return view.pendingUninstall() == nullptr && view.findChild<UninstallConfirmationView*>() == nullptr;
  });
}

Names sheetRows(UninstallConfirmationView& sheet) {
  Names rows;
  // Section headers are plain StyledLabel rows with no traceLabel child. They come back in
  // brackets so expected lists tell headers apart from items, for example "[Leftover Files (2)]"
  // before "Cache".
  for (auto* each : rowWidgets(sheet.findChild<RowList*>(QStringLiteral("traceList")))) {
    auto* label = each->findChild<app::StyledLabel*>(QStringLiteral("traceLabel"));
    rows.push_back(label != nullptr ? label->text().toStdString()
                                    : "[" + static_cast<app::StyledLabel*>(each)->text().toStdString() + "]");
  }
  return rows;
}


// Builds the fixture home and its Applications and trash folders, and pins today. Its members
// depend on their declaration order.
class AppUninstallerViewTest : public ::testing::Test {
 protected:
  // Declared before fixture because members initialise in order: the null initialiser runs first,
  // then the fixture's setup callback stores its command runner here. Declared after, it would be
  // reset to null. The fixture keeps ownership of the runner.
  platform::testing::ScriptedCommandRunner* runner = nullptr;
  morvantide::testing::AppFixture fixture{{"morvantide"}, [this](app::PlatformServices& platform) {
    runner = static_cast<platform::testing::ScriptedCommandRunner*>(platform.commandRunner.get());
  }};
  // Declared after fixture so its home exists when these paths are built; applications is where
  // bundle() writes and where the inventory reads.
  fs::path home = platform::standardPath(fixture.home().path());
  fs::path applications = home / "Applications";
  // The trash's files folder in the home; trashed() lists it to see what moved.
  fs::path trashFiles = home / ".local/share/Trash/files";

  // Pins the fixture's now to dayOffset(0) so a bundle's daysAgo is exactly its distance in
  // calendar days from today.
  void SetUp() override { fixture.environment().setNow(dayOffset(0)); }
  // Drains background jobs and their queued answers before the fixture is torn down beneath them.
  void TearDown() override {
    fixture.jobs().waitForIdle();
    processEvents();
  }

  // A bundle NAME.app whose executable `file` describes as `architecture`, last opened `daysAgo`
  // calendar days before today.
  fs::path bundle(const std::string& name, std::optional<std::string> identifier, int daysAgo,
                  const char* architecture = kUniversal) {
    // The bundle is a folder NAME.app, matching how the rows are named.
    const fs::path url = applications / (name + ".app");
    std::string info = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n";
    // Left out when identifier is empty; such an app gets no identifier label and no leftover
    // search.
    if (identifier) info += "<key>CFBundleIdentifier</key><string>" + *identifier + "</string>\n";
    info += "<key>CFBundleExecutable</key><string>" + name + "</string>\n</dict>\n</plist>\n";
    writeFile(url / "Contents/Info.plist", info);
    const fs::path executable = url / "Contents/MacOS" / name;
    // 20'000 bytes, so the whole bundle's size must exceed that, as the first test checks.
    writeFileOfSize(executable, 20'000);
    // The inventory's architecture query for this executable gets `architecture` as its output
    // with exit status 0.
    runner->script({"/usr/bin/file", {"-b", executable.string()}}, platform::ProcessOutcome{0, architecture});
    // Set on the bundle folder; a negative daysAgo lies in the future, which still reads as
    // recent.
    setAccessTime(url, dayOffset(-daysAgo));
    return url;
  }

  // The screen's services with an inventory whose moves go through `trash`, and which reads
  // through `fileSystem` where one is given.
  app::ScreenServices servicesMovingThrough(platform::Trash& trash, const platform::FileSystem* fileSystem = nullptr) {
    // A copy of the fixture's services with only the inventory factory replaced. The factory
    // captures `trash` and `fileSystem` by reference, so both must outlive every view built from
    // these services.
    app::ScreenServices services = fixture.screenServices();
    services.makeAppInventory = [this, &trash, fileSystem] {
      auto& shared = fixture.services();
      // With no file system given, reading goes through the shared one and only moves are
      // rerouted.
      const platform::FileSystem& reading = fileSystem != nullptr ? *fileSystem : shared.fileSystem();
      return std::make_unique<services::AppInventory>(std::nullopt, reading, shared.environment(),
                                                      shared.commandRunner(), trash, shared.auditLog(),
                                                      applications);
    };
    return services;
  }

  // Sorted names of what reached the trash. Empty when the folder was never created, which means
  // nothing moved.
  Names trashed() const {
    Names names;
    if (!fs::exists(trashFiles)) return names;
    for (const auto& entry : fs::directory_iterator(trashFiles)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
};

// The bundles sit at 29, 30, 59, 179, 180 and 365 days, plus two days ahead, one on each side of
// each badge threshold. README.txt is no bundle and must not be listed.
TEST_F(AppUninstallerViewTest, ListsTheBundlesByNameWithSizeIdentifierAndHowLongAgoTheyWereOpened) {
  bundle("Editor", "com.example.editor", 29);
  bundle("atlas", std::nullopt, 30);
  bundle("Music", "com.example.music", 59);
  bundle("Notes", "com.example.notes", 179);
  bundle("Old Game", "com.example.game", 180);
  bundle("Photo", "com.example.photo", 365);
  bundle("Future", "com.example.future", -2);
  writeFile(applications / "README.txt", "not an app");

  // The second argument tells whether the intel-only filter and badges apply; false here.
  AppUninstallerView view(fixture.screenServices(), false);
  view.show();
  // Until the folder is read, the indicator stands in for the list.
  EXPECT_TRUE(view.isLoading());
  // While reading, the shown content is the indicator named readingApplications rather than the
  // list.
  EXPECT_EQ(view.shownContent()->objectName(), QStringLiteral("readingApplications"));
  ASSERT_TRUE(loaded(view));
  EXPECT_EQ(view.shownContent(), list(view));
  // atlas comes first: names compare ignoring case.
  EXPECT_EQ(rowNames(view), (Names{"atlas", "Editor", "Future", "Music", "Notes", "Old Game", "Photo"}));

  struct Mark {
    std::string app;
    QString text;
    PaletteColor tint;
  };
  const std::vector<Mark> marks{
      {"atlas", QStringLiteral("Last opened 1 mo ago"), PaletteColor::amber},
      {"Editor", QStringLiteral("Used recently"), PaletteColor::emerald},
      {"Future", QStringLiteral("Used recently"), PaletteColor::emerald},
      {"Music", QStringLiteral("Last opened 1 mo ago"), PaletteColor::amber},
      {"Notes", QStringLiteral("Last opened 5 mo ago"), PaletteColor::amber},
      {"Old Game", QStringLiteral("Not opened in 6 months"), PaletteColor::garnet},
      {"Photo", QStringLiteral("Not opened in 12 months"), PaletteColor::garnet},
  };
  for (const auto& mark : marks) {
    auto* badge = row(view, mark.app)->findChild<CapsuleBadge*>(QStringLiteral("lastOpenedBadge"));
    ASSERT_NE(badge, nullptr) << mark.app;
    EXPECT_EQ(badge->text(), mark.text) << mark.app;
    EXPECT_EQ(badge->tint(), mark.tint) << mark.app;
  }

  // The identifier shows where there is one; the size is the whole bundle's.
  EXPECT_EQ(row(view, "Editor")->findChild<app::StyledLabel*>(QStringLiteral("bundleIdentifier"))->text(),
            QStringLiteral("com.example.editor"));
  EXPECT_EQ(row(view, "atlas")->findChild<app::StyledLabel*>(QStringLiteral("bundleIdentifier")), nullptr);
  // Index 1 because apps() follows the same name order, with atlas at 0.
  const auto& editor = view.apps()[1];
  EXPECT_GT(editor.sizeBytes, 20'000);
  EXPECT_EQ(row(view, "Editor")->findChild<app::StyledLabel*>(QStringLiteral("appSize"))->text().toStdString(),
            formatByteCount(*editor.sizeBytes));

  // The reveal button hands the bundle's path to the fixture workspace, which records each
  // request.
  QTest::mouseClick(row(view, "Music")->findChild<app::RevealButton*>(QStringLiteral("revealButton")),
                    Qt::LeftButton);
  ASSERT_EQ(fixture.workspace().revealed.size(), 1u);
  EXPECT_EQ(fixture.workspace().revealed[0], std::vector<fs::path>{applications / "Music.app"});
}

// The hooked file system throws when the Applications folder is listed. The screen must show the
// message in its emptyText label rather than an empty list.
TEST_F(AppUninstallerViewTest, AReadingThatFailsSaysWhatFailedInsteadOfListingNothing) {
  bundle("Editor", "com.example.editor", 29);
  morvantide::testing::HookFileSystem failing;
  failing.trigger = applications;
  failing.onList = [] { throw std::runtime_error("the disk went away"); };
  // The real trash is passed only to reach the overload that reroutes reading.
  const auto services = servicesMovingThrough(fixture.services().trash(), &failing);
  AppUninstallerView view(services);
  view.show();
  ASSERT_TRUE(waitUntil([&] { return !view.isLoading(); }));
  processEvents();
  auto* empty = view.findChild<QLabel*>(QStringLiteral("emptyText"));
  ASSERT_NE(empty, nullptr);
  EXPECT_TRUE(empty->isVisible());
  EXPECT_EQ(empty->text(), QStringLiteral("The applications could not be read: the disk went away"));
}

// Opened 10, 200 and 40 days ago, so least recent first gives beta, Gamma, Alpha; unticking
// restores name order.
TEST_F(AppUninstallerViewTest, SortingByLeastRecentUseAndBack) {
  bundle("Alpha", "com.example.alpha", 10);
  bundle("beta", "com.example.beta", 200);
  bundle("Gamma", "com.example.gamma", 40);
  AppUninstallerView view(fixture.screenServices(), false);
  ASSERT_TRUE(loaded(view));
  // Found before the screen is shown; the box exists once the view is built.
  auto* sort = view.findChild<QCheckBox*>(QStringLiteral("sortByLeastRecentlyUsed"));
  view.show();
  testing::clickCheckBox(sort);
  EXPECT_EQ(rowNames(view), (Names{"beta", "Gamma", "Alpha"}));
  testing::clickCheckBox(sort);
  EXPECT_EQ(rowNames(view), (Names{"Alpha", "beta", "Gamma"}));
}

// Legacy, Old Tool and Retro answer with the x86_64-only text; the shell script's text counts as
// neither kind.
TEST_F(AppUninstallerViewTest, TheIntelFilterShowsOnlyOnArmMachinesWithTheCountOfIntelOnlyApps) {
  bundle("Legacy", "com.example.legacy", 1, kIntel);
  bundle("Modern", "com.example.modern", 1, kUniversal);
  bundle("Native", "com.example.native", 1, kArm);
  bundle("Old Tool", "com.example.tool", 1, kIntel);
  bundle("Retro", "com.example.retro", 1, kIntel);
  bundle("Script", "com.example.script", 1, "POSIX shell script, ASCII text executable");

  {
    // On an x86-64 machine, such as this one, no app needs a translator.
    AppUninstallerView view(fixture.screenServices(), false);
    view.show();
    ASSERT_TRUE(loaded(view));
    // With the flag false the filter box stays hidden and no row carries an architecture badge.
    EXPECT_FALSE(view.findChild<QCheckBox*>(QStringLiteral("showIntelOnly"))->isVisible());
    EXPECT_EQ(view.findChild<CapsuleBadge*>(QStringLiteral("architectureBadge")), nullptr);
  }

  AppUninstallerView view(fixture.screenServices(), true);
  view.show();
  ASSERT_TRUE(loaded(view));
  auto* intelOnly = view.findChild<QCheckBox*>(QStringLiteral("showIntelOnly"));
  EXPECT_TRUE(intelOnly->isVisible());
  // The count in the box's text is that of intel-only apps, 3 of the six.
  EXPECT_EQ(intelOnly->text(), QStringLiteral("Show Intel-only apps (3)"));
  for (const auto& name : Names{"Legacy", "Modern", "Native", "Old Tool", "Retro", "Script"}) {
    auto* badge = row(view, name)->findChild<CapsuleBadge*>(QStringLiteral("architectureBadge"));
    const bool intel = name == "Legacy" || name == "Old Tool" || name == "Retro";
    ASSERT_EQ(badge != nullptr, intel) << name;
    if (intel) {
      EXPECT_EQ(badge->text(), QStringLiteral("Intel only \u2014 needs an emulator on this computer"));
    }
  }
  // Ticking the box leaves only the three intel rows, in name order.
  testing::clickCheckBox(intelOnly);
  EXPECT_EQ(rowNames(view), (Names{"Legacy", "Old Tool", "Retro"}));

  // The count follows the list as apps leave it; the filter stays on.
  auto* sheet = openSheet(view, "Old Tool");
  // Uninstalling one of them drops the count from 3 to 2 while the filter stays ticked.
  ASSERT_NE(sheet, nullptr);
  QTest::mouseClick(sheet->findChild<QPushButton*>(QStringLiteral("confirmButton")), Qt::LeftButton);
  ASSERT_TRUE(sheetClosed(view));
  EXPECT_EQ(intelOnly->text(), QStringLiteral("Show Intel-only apps (2)"));
  EXPECT_EQ(rowNames(view), (Names{"Legacy", "Retro"}));
}

// Leftovers are matched by the identifier under Library/Caches and Library/Preferences;
// com.example.other shares a folder but not the identifier and must stay.
TEST_F(AppUninstallerViewTest, UninstallingMovesTheAppAndItsLeftoversToTheTrashAndRecordsThem) {
  const auto editor = bundle("Editor", "com.example.editor", 3);
  bundle("Music", "com.example.music", 3);
  writeFileOfSize(home / "Library/Caches/com.example.editor/Cache.db", 6'000);
  writeFileOfSize(home / "Library/Preferences/com.example.editor.plist", 300);
  writeFileOfSize(home / "Library/Caches/com.example.other/Cache.db", 100);

  AppUninstallerView view(fixture.screenServices(), false);
  auto* sheet = openSheet(view, "Editor");
  ASSERT_NE(sheet, nullptr);
  // Bracketed rows are section headers; the leftovers header carries their count.
  EXPECT_EQ(sheetRows(*sheet), (Names{"[The App]", "Application", "[Leftover Files (2)]", "Cache", "Preferences"}));
  const std::int64_t total = sheet->totalBytes();
  // The total adds the bundle's size to each listed leftover's size.
  EXPECT_EQ(total, *sheet->app().sizeBytes + sheet->traces()[0].sizeBytes + sheet->traces()[1].sizeBytes);
  EXPECT_EQ(sheet->findChild<app::StyledLabel*>(QStringLiteral("totalText"))->text().toStdString(),
            "Total: " + formatByteCount(total));

  QTest::mouseClick(sheet->findChild<QPushButton*>(QStringLiteral("confirmButton")), Qt::LeftButton);
  ASSERT_TRUE(sheetClosed(view));
  // The cache moves as its whole folder, named by the identifier, alongside the bundle and the
  // preferences file.
  EXPECT_EQ(trashed(), (Names{"Editor.app", "com.example.editor", "com.example.editor.plist"}));
  EXPECT_FALSE(fs::exists(editor));
  EXPECT_TRUE(fs::exists(home / "Library/Caches/com.example.other"));
  EXPECT_EQ(rowNames(view), Names{"Music"});

  // One history entry per uninstall, its items being the app and then each leftover by its label,
  // with the sheet's total.
  const auto entries = fixture.services().cleanupHistory().recentEntries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].source, "App Uninstaller");
  EXPECT_EQ(entries[0].itemNames, (Names{"Editor", "Cache", "Preferences"}));
  EXPECT_EQ(entries[0].totalBytes, total);
}

// A leftover replaced while the sheet showed it is not what the user agreed to move.
TEST_F(AppUninstallerViewTest, ALeftoverReplacedWhileTheSheetShowedItStaysAndTheScreenSaysSo) {
  // A new file of the same 300 bytes is renamed over the listed preferences path after the sheet
  // listed it. Its size alone does not tell it apart.
  bundle("Editor", "com.example.editor", 3);
  const auto prefs = home / "Library/Preferences/com.example.editor.plist";
  writeFileOfSize(home / "Library/Caches/com.example.editor/Cache.db", 6'000);
  writeFileOfSize(prefs, 300);

  AppUninstallerView view(fixture.screenServices(), false);
  auto* sheet = openSheet(view, "Editor");
  ASSERT_NE(sheet, nullptr);
  ASSERT_EQ(sheet->traces().size(), 2u);
  auto* note = view.findChild<app::StyledLabel*>(QStringLiteral("changedSinceScanNote"));
  EXPECT_FALSE(note->isVisible());
  writeFileOfSize(home / "Library/Preferences/new.plist", 300);
  fs::rename(home / "Library/Preferences/new.plist", prefs);

  QTest::mouseClick(sheet->findChild<QPushButton*>(QStringLiteral("confirmButton")), Qt::LeftButton);
  ASSERT_TRUE(sheetClosed(view));
  // Only the unchanged items move; the replaced file stays where it is.
  EXPECT_EQ(trashed(), (Names{"Editor.app", "com.example.editor"}));
  EXPECT_TRUE(fs::exists(prefs));
  // The note appears only after a move that skipped something, and counts the skipped items.
  EXPECT_TRUE(note->isVisible());
  EXPECT_EQ(note->text(), QStringLiteral("Skipped 1 item (changed since the scan)"));
  const auto entries = fixture.services().cleanupHistory().recentEntries();
  ASSERT_EQ(entries.size(), 1u);
  // The history lists only what actually moved.
  EXPECT_EQ(entries[0].itemNames, (Names{"Editor", "Cache"}));
}

// The gated trash holds the move at its gate until release(), so the sheet's state mid-move can be
// inspected.
TEST_F(AppUninstallerViewTest, WhileTheMoveRunsTheSheetCannotBeClosedAndItClosesWhenTheMoveEnds) {
  bundle("Editor", "com.example.editor", 3);
  writeFileOfSize(home / "Library/Logs/com.example.editor/editor.log", 500);
  Gate gate;
  GatedTrash trash(fixture.services().trash());
  trash.gate = &gate;
  const auto services = servicesMovingThrough(trash);
  AppUninstallerView view(services, false);
  auto* sheet = openSheet(view, "Editor");
  ASSERT_NE(sheet, nullptr);
  auto* cancel = sheet->findChild<QPushButton*>(QStringLiteral("cancelButton"));
  auto* confirm = sheet->findChild<QPushButton*>(QStringLiteral("confirmButton"));
  EXPECT_TRUE(cancel->isEnabled());

  QTest::mouseClick(confirm, Qt::LeftButton);
  // gate.reached() confirms the move is under way before the controls are checked.
  ASSERT_TRUE(waitUntil([&] { return gate.reached(); }));
  EXPECT_TRUE(sheet->isUninstalling());
  EXPECT_FALSE(cancel->isEnabled());
  EXPECT_FALSE(confirm->isEnabled());
  EXPECT_TRUE(sheet->findChild<QWidget*>(QStringLiteral("uninstallingIndicator"))->isVisible());
  // Neither Escape nor the window's close button ends the sheet mid-move.
  QTest::keyClick(sheet, Qt::Key_Escape);
  sheet->close();
  processEvents();
  EXPECT_TRUE(sheet->isVisible());
  EXPECT_EQ(view.pendingUninstall(), sheet);

  // Releasing lets the move end; the sheet closes and the only row leaves the list.
  gate.release();
  ASSERT_TRUE(sheetClosed(view));
  EXPECT_TRUE(rowNames(view).empty());
  const auto entries = fixture.services().cleanupHistory().recentEntries();
  ASSERT_EQ(entries.size(), 1u);
  // The log folder found by identifier is recorded as Logs.
  EXPECT_EQ(entries[0].itemNames, (Names{"Editor", "Logs"}));
}

// Allocated with new so it can be destroyed while the gated move is held. The move must still
// finish, remove the bundle and write its history.
TEST_F(AppUninstallerViewTest, AMoveUnderWayWhenTheScreenGoesStillEndsAndIsRecorded) {
  const auto editor = bundle("Editor", "com.example.editor", 3);
  Gate gate;
  GatedTrash trash(fixture.services().trash());
  trash.gate = &gate;
  const auto services = servicesMovingThrough(trash);
  auto* view = new AppUninstallerView(services, false);
  auto* sheet = openSheet(*view, "Editor");
  ASSERT_NE(sheet, nullptr);
  QTest::mouseClick(sheet->findChild<QPushButton*>(QStringLiteral("confirmButton")), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return gate.reached(); }));
  // Deleted while the gate still holds the move.
  delete view;

  gate.release();
  // The move ends on a background job, so it is drained before its effects are checked.
  fixture.jobs().waitForIdle();
  processEvents();
  EXPECT_FALSE(fs::exists(editor));
  const auto entries = fixture.services().cleanupHistory().recentEntries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].itemNames, Names{"Editor"});
}

// With refuseAll the trash refuses every move. Nothing is recorded, yet the sheet still closes and
// the row leaves the list. A fresh reading lists the app again because its bundle still exists.
TEST_F(AppUninstallerViewTest, WhenNothingMovesNoHistoryIsRecordedYetTheSheetClosesAndTheRowLeavesUntilTheNextReading) {
  const auto editor = bundle("Editor", "com.example.editor", 3);
  writeFileOfSize(home / "Library/Caches/com.example.editor/Cache.db", 600);
  GatedTrash trash(fixture.services().trash());
  trash.refuseAll = true;
  const auto services = servicesMovingThrough(trash);
  {
    AppUninstallerView view(services, false);
    auto* sheet = openSheet(view, "Editor");
    ASSERT_NE(sheet, nullptr);
    QTest::mouseClick(sheet->findChild<QPushButton*>(QStringLiteral("confirmButton")), Qt::LeftButton);
    ASSERT_TRUE(sheetClosed(view));
    EXPECT_TRUE(rowNames(view).empty());
  }
  EXPECT_TRUE(fixture.services().cleanupHistory().recentEntries().empty());
  EXPECT_TRUE(fs::exists(editor));

  AppUninstallerView again(services, false);
  ASSERT_TRUE(loaded(again));
  EXPECT_EQ(rowNames(again), Names{"Editor"});
}

// Tool has no identifier, so no leftovers are looked for, even though Zed's cache exists. Its
// total is the bundle's size alone.
TEST_F(AppUninstallerViewTest, CancellingMovesNothingAndAnAppWithoutIdentifierHasNoLeftovers) {
  const auto tool = bundle("Tool", std::nullopt, 3);
  bundle("Zed", "com.example.zed", 3);
  writeFileOfSize(home / "Library/Caches/com.example.zed/Cache.db", 600);
  AppUninstallerView view(fixture.screenServices(), false);
  auto* sheet = openSheet(view, "Tool");
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheetRows(*sheet), (Names{"[The App]", "Application"}));
  EXPECT_EQ(sheet->totalBytes(), sheet->app().sizeBytes);

  // Cancelling closes the sheet with both rows still listed, nothing in the trash and no history.
  QTest::mouseClick(sheet->findChild<QPushButton*>(QStringLiteral("cancelButton")), Qt::LeftButton);
  ASSERT_TRUE(sheetClosed(view));
  EXPECT_EQ(rowNames(view), (Names{"Tool", "Zed"}));
  EXPECT_TRUE(fs::exists(tool));
  EXPECT_TRUE(trashed().empty());
  EXPECT_TRUE(fixture.services().cleanupHistory().recentEntries().empty());
}

// Any status query strictly inside Library throws. The leftover search then fails, and its message
// appears as a bracketed row under an uncounted header.
TEST_F(AppUninstallerViewTest, ASearchForLeftoversThatFailsSaysSoInTheSheet) {
  bundle("Editor", "com.example.editor", 3);
  writeFileOfSize(home / "Library/Caches/com.example.editor/Cache.db", 600);
  morvantide::testing::HookFileSystem failing;
  failing.onStatus = [this](const fs::path& path) {
    if (platform::isStrictlyInside(path, home / "Library")) throw std::runtime_error("the disk went away");
  };
  const auto services = servicesMovingThrough(fixture.services().trash(), &failing);
  AppUninstallerView view(services, false);
  auto* sheet = openSheet(view, "Editor");
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheetRows(*sheet), (Names{"[The App]", "Application", "[Leftover Files]",
                                      "[Leftover files could not be looked for: the disk went away]"}));
}

TEST_F(AppUninstallerViewTest, ALongPathStaysOnOneLineShortenedInTheMiddle) {
  // A 212-character identifier, so the cache path is far wider than the sheet.
  const std::string identifier = "com.example." + std::string(200, 'x');
  bundle("Long", identifier, 3);
  const fs::path cache = home / "Library/Caches" / identifier;
  writeFileOfSize(cache / "Cache.db", 600);
  AppUninstallerView view(fixture.screenServices(), false);
  auto* sheet = openSheet(view, "Long");
  ASSERT_NE(sheet, nullptr);
  processEvents();
  // The app's path is at index 0 and the cache's at 1; fullText keeps the whole path while text is
  // the shortened one.
  const auto paths = sheet->findChildren<app::ElidedLabel*>(QStringLiteral("tracePath"));
  ASSERT_EQ(paths.size(), 2);
  EXPECT_EQ(paths[1]->fullText().toStdString(), cache.string());
  EXPECT_TRUE(paths[1]->text().startsWith(app::toQString(home.string().substr(0, 5))));
  // U+2026 is the ellipsis that replaces the middle; the start of the home and the path's end
  // stay.
  EXPECT_TRUE(paths[1]->text().contains(QChar(0x2026)));
  EXPECT_TRUE(paths[1]->text().endsWith(QStringLiteral("xxx")));
  // The row keeps within the sheet, its size in sight.
  auto* size = paths[1]->parentWidget()->findChild<app::StyledLabel*>(QStringLiteral("traceSize"));
  // The size label's right edge, mapped into sheet coordinates, must not pass the sheet's width.
  EXPECT_LE(size->mapTo(sheet, QPoint(size->width(), 0)).x(), sheet->width());
}

// The App Uninstaller on a Linux desktop: the fixture's applications of every kind.
class DesktopAppUninstallerViewTest : public ::testing::Test {
 protected:
  // Desktop fixture with applications of every kind; desktop is declared after it so the reference
  // is taken once the fixture exists.
  testing::DesktopScreenFixture fixture;
  morvantide::testing::DesktopFixture& desktop = fixture.desktop();

  void TearDown() override {
    fixture.app().jobs().waitForIdle();
    processEvents();
  }

  // Recent history entries of the desktop fixture's services.
  std::vector<engine::CleanupHistoryEntry> history() { return fixture.app().services().cleanupHistory().recentEntries(); }

  // Reads a badge's or a label's text by object name. A missing child reads as "(none)" so a
  // failed expectation shows the absence rather than crashing.
  static QString text(QWidget* row, const char* name) {
    auto* label = row->findChild<QWidget*>(QString::fromLatin1(name));
    if (auto* badge = qobject_cast<CapsuleBadge*>(label)) return badge->text();
    return label != nullptr ? static_cast<app::StyledLabel*>(label)->text() : QStringLiteral("(none)");
  }
};

// Rows come in name order, and each row's kind badge says how its app was installed.
TEST_F(DesktopAppUninstallerViewTest, ListsEachApplicationWithWhoInstalledItAndItsSize) {
  AppUninstallerView view(fixture.app().screenServices(), false);
  view.show();
  ASSERT_TRUE(loaded(view));
  const std::vector<std::pair<std::string, QString>> kinds{
      {"Calculator", QStringLiteral("Package")},       {"Image Editor", QStringLiteral("Package")},
      {"Music Player", QStringLiteral("Flatpak")},     {"Notebook", QStringLiteral("Flatpak")},
      {"Shell Snippet", QStringLiteral("Installed for all users")},
      {"Sketch", QStringLiteral("AppImage")},          {"Text Editor", QStringLiteral("Package")},
      {"To-Do List", QStringLiteral("Your own")},      {"Vendor Tool", QStringLiteral("Installed for all users")},
  };
  Names names;
  for (const auto& [name, kind] : kinds) names.push_back(name);
  ASSERT_EQ(rowNames(view), names);
  for (const auto& [name, kind] : kinds) EXPECT_EQ(text(row(view, name), "kindBadge"), kind) << name;
  // Package sizes come from the fixture's package data, 40'960 × 1024 bytes for Image Editor.
  EXPECT_EQ(text(row(view, "Image Editor"), "appSize").toStdString(), formatByteCount(40'960 * 1024));
  // A size that cannot be known shows as an em dash.
  EXPECT_EQ(text(row(view, "Vendor Tool"), "appSize"), QStringLiteral("\u2014"));
  EXPECT_EQ(text(row(view, "Image Editor"), "bundleIdentifier"), QStringLiteral("org.example.ImageEditor"));
  EXPECT_EQ(text(row(view, "Text Editor"), "lastOpenedBadge"), QStringLiteral("Never opened (tracked)"));
  EXPECT_EQ(text(row(view, "Image Editor"), "lastOpenedBadge"), QStringLiteral("Used recently"));
}

// An AppImage is removed by moving its file, its desktop entry, its cache and its settings. No
// removal command is shown, and the button moves everything.
TEST_F(DesktopAppUninstallerViewTest, UninstallingAnAppImageMovesItsFileEntryAndLeftoversAndRecordsThem) {
  AppUninstallerView view(fixture.app().screenServices(), false);
  auto* sheet = openSheet(view, "Sketch");
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheetRows(*sheet), (Names{"[The App]", "Application", "[Leftover Files (3)]", "Desktop Entry", "Cache",
                                      "Settings"}));
  EXPECT_EQ(sheet->findChild<QPushButton*>(QStringLiteral("confirmButton"))->text(),
            QStringLiteral("Move Everything to Trash"));
  EXPECT_EQ(sheet->findChild<app::StyledLabel*>(QStringLiteral("removalCommand")), nullptr);
  const auto total = sheet->totalBytes();
  QTest::mouseClick(sheet->findChild<QPushButton*>(QStringLiteral("confirmButton")), Qt::LeftButton);
  ASSERT_TRUE(sheetClosed(view));

  // Each listed path is gone: the AppImage itself, its entry, its config folder and its cache
  // folder.
  EXPECT_FALSE(fs::exists(desktop.appImage()));
  EXPECT_FALSE(fs::exists(desktop.dataHome() / "applications/appimagekit-sketch.desktop"));
  EXPECT_FALSE(fs::exists(desktop.configHome() / "Sketch"));
  EXPECT_FALSE(fs::exists(desktop.cacheHome() / "Sketch"));
  const auto entries = history();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].source, "App Uninstaller");
  EXPECT_EQ(entries[0].itemNames, (Names{"Sketch", "Desktop Entry", "Cache", "Settings"}));
  EXPECT_EQ(entries[0].totalBytes, total);
  EXPECT_EQ(row(view, "Sketch"), nullptr);
}

// A screen reader finds the list under the screen's name and reads each application's row as its
// name, then its size, who installed it and where it lies; the sheet's rows as what each is, then
// its size and path.
TEST_F(DesktopAppUninstallerViewTest, AScreenReaderReadsEachRowAsItsNameSizeKindAndPlace) {
  // A sheet is open during the checks so the trace list can be read too.
  AppUninstallerView view(fixture.app().screenServices(), false);
  auto* sheet = openSheet(view, "Sketch");
  ASSERT_NE(sheet, nullptr);
  auto* apps = list(view);
  EXPECT_EQ(morvantide::testing::listName(apps), QStringLiteral("App Uninstaller"));
  std::map<std::string, QString> read;
  for (const auto& row : morvantide::testing::readRows(apps)) read[row.name.toStdString()] = row.description;
  EXPECT_EQ(read.size(), rowNames(view).size());
  // The description joins size, kind and path, with the home shortened to ~.
  EXPECT_EQ(read["Sketch"], text(row(view, "Sketch"), "appSize") +
                                QStringLiteral(", AppImage, ~/Applications/Sketch-2.1-x86_64.AppImage"));
  // A size that cannot be known is not read out as a dash.
  EXPECT_TRUE(read["Vendor Tool"].startsWith(QStringLiteral("Installed for all users, /")))
      << read["Vendor Tool"].toStdString();
  // Every control on the screen carries an accessible name.
  EXPECT_EQ(morvantide::testing::unnamedControls(&view), QStringList());

  auto* traces = sheet->findChild<RowList*>(QStringLiteral("traceList"));
  // The trace list is named after the app being removed; each of its rows is described by size and
  // an absolute path.
  EXPECT_EQ(morvantide::testing::listName(traces), QStringLiteral("Uninstall Sketch"));
  QStringList names;
  for (const auto& row : morvantide::testing::readRows(traces)) {
    names << row.name;
    EXPECT_TRUE(row.description.contains(QStringLiteral(", /"))) << row.description.toStdString();
  }
  EXPECT_EQ(names, (QStringList{QStringLiteral("Application"), QStringLiteral("Desktop Entry"), QStringLiteral("Cache"),
                                QStringLiteral("Settings")}));
  EXPECT_EQ(morvantide::testing::unnamedControls(sheet), QStringList());
}

// A Wine launcher runs a program that is not its own: the application is known only by its entry,
// which the sheet lists once, with its size, and which moves.
TEST_F(DesktopAppUninstallerViewTest, AnApplicationKnownOnlyByItsEntryListsTheEntryOnce) {
  // The entry's Exec runs a program found elsewhere, so the entry is the application's only known
  // file.
  const auto entry = desktop.dataHome() / "applications/wine-Programs-Notepad.desktop";
  writeFile(entry, "[Desktop Entry]\nType=Application\nName=Notepad\n"
                   "Exec=env WINEPREFIX=\"/home/user/.wine\" wine C:\\\\windows\\\\notepad.exe\n");
  AppUninstallerView view(fixture.app().screenServices(), false);
  auto* sheet = openSheet(view, "Notepad");
  ASSERT_NE(sheet, nullptr);
  // Listed once as the application, with no leftovers header.
  EXPECT_EQ(sheetRows(*sheet), (Names{"[The App]", "Application"}));
  ASSERT_EQ(sheet->traces().size(), 1u);
  EXPECT_EQ(sheet->traces()[0].url, entry);
  const auto sizes = sheet->findChildren<app::StyledLabel*>(QStringLiteral("traceSize"));
  ASSERT_EQ(sizes.size(), 1);
  EXPECT_EQ(sizes[0]->text().toStdString(), formatByteCount(sheet->traces()[0].sizeBytes));
  // The total is the entry's size alone, and confirming moves the entry.
  EXPECT_EQ(sheet->totalBytes(), sheet->traces()[0].sizeBytes);
  QTest::mouseClick(sheet->findChild<QPushButton*>(QStringLiteral("confirmButton")), Qt::LeftButton);
  ASSERT_TRUE(sheetClosed(view));
  EXPECT_FALSE(fs::exists(entry));
}

// A packaged app is removed by the command shown; the sheet moves only its leftovers.
TEST_F(DesktopAppUninstallerViewTest, APackagesSheetNamesTheCommandAndMovesOnlyTheLeftovers) {
  AppUninstallerView view(fixture.app().screenServices(), false);
  auto* sheet = openSheet(view, "Image Editor");
  ASSERT_NE(sheet, nullptr);
  EXPECT_TRUE(sheet->findChild<app::StyledLabel*>(QStringLiteral("removalCommand"))
                  ->text()
                  .endsWith(QStringLiteral("run: sudo apt remove imageeditor")));
  auto* confirm = sheet->findChild<QPushButton*>(QStringLiteral("confirmButton"));
  EXPECT_EQ(confirm->text(), QStringLiteral("Move Leftovers to Trash"));
  // The total is what moves: the leftovers alone.
  EXPECT_EQ(sheet->totalBytes(), sheet->traces()[0].sizeBytes + sheet->traces()[1].sizeBytes);
  QTest::mouseClick(confirm, Qt::LeftButton);
  ASSERT_TRUE(sheetClosed(view));

  // The package's binary stays in place and the app stays listed; only its config and cache
  // folders move.
  EXPECT_TRUE(fs::exists(desktop.system() / "usr/bin/imageeditor"));
  EXPECT_FALSE(fs::exists(desktop.configHome() / "imageeditor"));
  const auto entries = history();
  ASSERT_EQ(entries.size(), 1u);
  // The history names only the moved leftovers.
  EXPECT_EQ(entries[0].itemNames, (Names{"Cache", "Settings"}));
  // The application is still installed, and listed.
  EXPECT_NE(row(view, "Image Editor"), nullptr);

  // One with nothing left behind has nothing to move.
  auto* calculator = openSheet(view, "Calculator");
  ASSERT_NE(calculator, nullptr);
  // Calculator leaves nothing behind, so its confirm button starts disabled.
  EXPECT_FALSE(calculator->findChild<QPushButton*>(QStringLiteral("confirmButton"))->isEnabled());
}

}  // namespace
}  // namespace morvantide::ui
