#include "ui/storage/duplicate_finder_view.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <atomic>
#include <chrono>
#include <functional>
#include <stdexcept>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/kit/elided_label.h"
#include "app/kit/styled_label.h"
#include "app/kit/symbol_view.h"
#include "app/main_window.h"
#include "engine/cleaning/cleanup_recording.h"
#include "platform/paths.h"
#include "platform/testing/recording_audit_log.h"
#include "support/accessible_reading.h"
#include "support/app_fixture.h"
#include "support/change_since_listed.h"
#include "support/hook_file_system.h"
#include "ui/storage/lazy_row_list.h"
#include "ui/storage/screen_test_support.h"
#include "ui/storage/storage_screen_fixture.h"
#include "ui/storage/storage_screen_texts.h"

namespace morvantide::ui {
namespace {

namespace fs = std::filesystem;
using morvantide::testing::makeSymlink;
using morvantide::testing::processEvents;
using morvantide::testing::readFile;
using morvantide::testing::waitUntil;
using morvantide::testing::writeFile;
using morvantide::testing::writeFileOfSize;
using testing::clickCheckBox;
using morvantide::testing::Gate;

// A Trash that refuses one path (with EIO, or the errno set), may hold up each move at a gate
// (and the second move at a second gate too), and hands the rest to the real one.
class TestTrash final : public platform::Trash {
 public:
  TestTrash(platform::Trash& trash, fs::path refused, Gate* gate = nullptr, Gate* secondMove = nullptr)
      : trash_(trash), refused_(std::move(refused)), gate_(gate), secondMove_(secondMove) {}
  Result<fs::path> moveToTrash(const fs::path& path) override {
    if (const auto refused = arrive(path)) return *refused;
    return trash_.moveToTrash(path);
  }
  Result<fs::path> moveToTrash(const platform::ShownEntry& entry) override {
    if (const auto refused = arrive(entry.path())) return *refused;
    return trash_.moveToTrash(entry);
  }
  void refuseWith(int code) { refusal_ = code; }

 private:
  std::optional<Error> arrive(const fs::path& path) {
    if (gate_ != nullptr) gate_->arriveAndWait();
    if (++moves_ == 2 && secondMove_ != nullptr) secondMove_->arriveAndWait();
    if (path == refused_) return Error{refusal_, "refused by the test"};
    return std::nullopt;
  }

  platform::Trash& trash_;
  fs::path refused_;
  int refusal_ = EIO;
  Gate* gate_;
  Gate* secondMove_;
  std::atomic<int> moves_ = 0;
};

class DuplicateFinderViewTest : public ::testing::Test {
 protected:
  morvantide::testing::AppFixture fixture;
  fs::path home = platform::standardPath(fixture.home().path());
  fs::path trashFiles = home / ".local/share/Trash/files";
  // A copy of the screen services whose scanner a test may build over its own file system or Trash.
  app::ScreenServices services = fixture.screenServices();
  Gate listed;
  Gate hashing;
  Gate moving;
  Gate secondMove;

  void TearDown() override {
    listed.release();
    hashing.release();
    moving.release();
    secondMove.release();
    fixture.jobs().waitForIdle();
    processEvents();
  }

  void useScanner(const platform::FileSystem& fileSystem, platform::Trash& trash) {
    services.makeStorageScanner = [this, &fileSystem, &trash] {
      return std::make_unique<engine::StorageScanner>(fileSystem, fixture.environment(), fixture.services().defaults(),
                                                      trash, fixture.services().auditLog(),
                                                      engine::ScanStrategy::serial);
    };
  }

  static bool settled(DuplicateFinderView& view) {
    return waitUntil([&] { return !view.isScanning(); });
  }

  std::vector<std::vector<std::string>> pathsOf(const std::vector<engine::DuplicateGroup>& groups) const {
    std::vector<std::vector<std::string>> paths;
    for (const auto& group : groups) {
      auto& names = paths.emplace_back();
      for (const auto& file : group.files) names.push_back(fs::relative(file.url(), home).string());
    }
    return paths;
  }
  std::vector<std::vector<std::string>> pathsOf(const DuplicateList& list) const {
    std::vector<std::vector<std::string>> paths;
    for (std::size_t group = 0; group < list.groupCount(); ++group) {
      auto& names = paths.emplace_back();
      for (std::size_t file = list.firstFile(group); file < list.firstFile(group) + list.filesIn(group); ++file) {
        names.push_back(fs::relative(std::string(list.path(file)), home).string());
      }
    }
    return paths;
  }
  static std::size_t selected(DuplicateFinderView& view) { return view.model().selectedCount(); }

  // The list, once the rows in view are made (they are made a slice at a time).
  static LazyRowList* filledList(DuplicateFinderView& view) {
    auto* list = view.findChild<LazyRowList*>(QStringLiteral("duplicateList"));
    EXPECT_TRUE(waitUntil([&] { return !list->isFilling(); }));
    return list;
  }

  // The paths of the rows that show a star, and of those with a check box, with its state.
  static std::vector<std::string> starred(DuplicateFinderView& view) {
    filledList(view);
    std::vector<std::string> paths;
    for (auto* star : view.findChildren<app::SymbolView*>(QStringLiteral("keptStar"))) {
      paths.push_back(star->accessibleName().toStdString());
    }
    return paths;
  }
  // What the rows in view say about copies a move left where they were.
  static QStringList notes(DuplicateFinderView& view) {
    filledList(view);
    QStringList texts;
    for (auto* note : view.findChildren<QLabel*>(QStringLiteral("stayedNote"))) texts << note->text();
    return texts;
  }
  static QList<QCheckBox*> boxes(DuplicateFinderView& view) {
    filledList(view);
    return view.findChildren<QCheckBox*>(QStringLiteral("copyCheckBox"));
  }
  static QPushButton* button(DuplicateFinderView& view, const char* name) {
    return view.findChild<QPushButton*>(QString::fromLatin1(name));
  }

  std::vector<engine::CleanupHistoryEntry> history() { return fixture.services().cleanupHistory().recentEntries(); }

  // The copies of Pictures/a.jpg that writeCopies() makes, which Smart Select proposes.
  static constexpr const char* copiesOfA[] = {"Desktop/a.jpg", "Downloads/b.jpg", "Downloads/c.jpg"};
  // Pictures/a.jpg and copiesOfA, 5,000 bytes each.
  void writeCopies() {
    writeFileOfSize(home / "Pictures/a.jpg", 5000, 'a');
    for (const auto* copy : copiesOfA) writeFileOfSize(home / copy, 5000, 'a');
  }
  // Once `view` has found its groups, clicks the move button and waits until the move is held
  // at its first copy (by a TestTrash over `moving`); false when it never gets there.
  bool startHeldMove(DuplicateFinderView& view) {
    if (!settled(view)) return false;
    QTest::mouseClick(button(view, "moveToTrashButton"), Qt::LeftButton);
    return waitUntil([&] { return moving.reached(); });
  }
  // The history holds one entry, which names `names`, 5,000 bytes each.
  void expectOneEntry(const std::vector<std::string>& names) {
    const auto entries = history();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].itemNames, names);
    EXPECT_EQ(entries[0].totalBytes, 5000 * static_cast<std::int64_t>(names.size()));
  }
};

TEST_F(DuplicateFinderViewTest, FindsTheEnginesGroupsKeepsTheBestCopyAndMovesTheRestToTheTrash) {
  writeFileOfSize(home / "Desktop/a.jpg", 5000, 'a');
  writeFileOfSize(home / "Documents/Old/a copy.jpg", 5000, 'a');
  writeFileOfSize(home / "Pictures/a.jpg", 5000, 'a');
  writeFileOfSize(home / "Downloads/b.txt", 3000, 'b');
  writeFileOfSize(home / "Documents/b.txt", 3000, 'b');
  writeFileOfSize(home / "Documents/c.txt", 3000, 'c');

  DuplicateFinderView view(services);
  view.show();
  ASSERT_TRUE(settled(view));
  const auto engineGroups = fixture.services().makeStorageScanner()->findDuplicates();
  EXPECT_EQ(pathsOf(view.list()), pathsOf(engineGroups));
  EXPECT_EQ(pathsOf(view.list()),
            (std::vector<std::vector<std::string>>{{"Desktop/a.jpg", "Documents/Old/a copy.jpg", "Pictures/a.jpg"},
                                                   {"Documents/b.txt", "Downloads/b.txt"}}));

  // The best copy of each group is starred and has no check box; Smart Select ticked the others.
  EXPECT_EQ(starred(view), (std::vector<std::string>{(home / "Pictures/a.jpg").string(),
                                                      (home / "Documents/b.txt").string()}));
  ASSERT_EQ(boxes(view).size(), 3u);
  for (auto* box : boxes(view)) EXPECT_TRUE(box->isChecked());
  auto* move = button(view, "moveToTrashButton");
  EXPECT_EQ(move->text(), QStringLiteral("Move 3 Duplicates to Trash"));
  EXPECT_EQ(view.findChild<app::StyledLabel*>(QStringLiteral("wastedSummary"))->text(),
            QStringLiteral("13 KB wasted across 2 groups"));

  // Unticking every copy leaves nothing to move; Smart Select puts its own choice back.
  for (auto* box : boxes(view)) clickCheckBox(box);
  EXPECT_EQ(selected(view), 0u);
  EXPECT_FALSE(move->isEnabled());
  EXPECT_EQ(move->text(), QStringLiteral("Move Duplicates to Trash"));
  clickCheckBox(boxes(view)[0]);
  QTest::mouseClick(button(view, "smartSelectButton"), Qt::LeftButton);
  for (auto* box : boxes(view)) EXPECT_TRUE(box->isChecked());
  EXPECT_EQ(selected(view), 3u);

  QTest::mouseClick(move, Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return view.list().groupCount() == 0 && !view.isMoving(); }));
  for (const auto* kept : {"Pictures/a.jpg", "Documents/b.txt", "Documents/c.txt"}) EXPECT_TRUE(fs::exists(home / kept));
  for (const auto* moved : {"Desktop/a.jpg", "Documents/Old/a copy.jpg", "Downloads/b.txt"}) {
    EXPECT_FALSE(fs::exists(home / moved)) << moved;
  }
  for (const auto* inTrash : {"a.jpg", "a copy.jpg", "b.txt"}) EXPECT_TRUE(fs::exists(trashFiles / inTrash)) << inTrash;
  const auto entries = history();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].source, "Duplicate Finder");
  EXPECT_EQ(entries[0].itemNames, (std::vector<std::string>{"a.jpg", "a copy.jpg", "b.txt"}));
  EXPECT_EQ(entries[0].totalBytes, 13000);
  EXPECT_EQ(selected(view), 0u);
  EXPECT_FALSE(move->isEnabled());
}

TEST_F(DuplicateFinderViewTest, SaysWhenTheSearchStoppedAtItsLimitAndSearchesOnForEveryGroup) {
  // One group for each of 105 lengths: the search stops at 100 with 5 lengths left.
  constexpr int kGroups = DuplicateFinderView::maxGroups + 5;
  for (int i = 0; i < kGroups; ++i) {
    for (const char* folder : {"Documents", "Downloads"}) {
      writeFileOfSize(home / folder / ("f" + std::to_string(i)), 100 + i, 'x');
    }
  }
  DuplicateFinderView view(services);
  view.show();
  ASSERT_TRUE(settled(view));
  // With its note, its two buttons and its summary the footer still fits the window at its
  // smallest, the sidebar at its widest: the window neither widens nor scrolls sideways, and is
  // not laid out and painted whole again, as the list fills.
  constexpr int kWidestSidebar = 320;
  EXPECT_LE(view.minimumSizeHint().width(), app::MainWindow::smallestWidth - kWidestSidebar);
  auto* note = view.findChild<QLabel*>(QStringLiteral("stoppedAtLimitNote"));
  auto* searchOn = button(view, "searchOnButton");
  EXPECT_TRUE(view.stoppedAtLimit());
  EXPECT_EQ(view.list().groupCount(), static_cast<std::size_t>(DuplicateFinderView::maxGroups));
  EXPECT_FALSE(note->isHidden());
  EXPECT_EQ(note->text(), QStringLiteral("Showing the first 100 groups found; the search stopped there"));
  EXPECT_FALSE(searchOn->isHidden());

  QTest::mouseClick(searchOn, Qt::LeftButton);
  EXPECT_TRUE(view.isScanning());
  EXPECT_TRUE(note->isHidden()) << "the note outlived the search it spoke of";
  ASSERT_TRUE(settled(view));
  EXPECT_EQ(view.list().groupCount(), static_cast<std::size_t>(kGroups));
  EXPECT_FALSE(view.stoppedAtLimit());
  EXPECT_TRUE(note->isHidden());
  EXPECT_TRUE(searchOn->isHidden());
  EXPECT_EQ(view.model().selectedCount(), static_cast<std::size_t>(kGroups)) << "every new group is proposed";

  // The screen keeps searching without the limit.
  QTest::mouseClick(button(view, "rescanButton"), Qt::LeftButton);
  ASSERT_TRUE(settled(view));
  EXPECT_EQ(view.list().groupCount(), static_cast<std::size_t>(kGroups));
}

TEST_F(DuplicateFinderViewTest, ASearchThatFailsSaysWhatFailedInsteadOfSearchingForever) {
  writeCopies();
  morvantide::testing::HookFileSystem hooks;
  hooks.trigger = home / "Pictures";
  hooks.onList = [] { throw std::runtime_error("the disk went away"); };
  useScanner(hooks, fixture.services().trash());
  DuplicateFinderView view(services);
  view.show();
  ASSERT_TRUE(settled(view));
  processEvents();
  auto* empty = view.findChild<QLabel*>(QStringLiteral("emptyText"));
  ASSERT_NE(empty, nullptr);
  EXPECT_TRUE(empty->isVisible());
  EXPECT_EQ(empty->text(), QStringLiteral("The search for duplicate files failed: the disk went away"));
  EXPECT_TRUE(button(view, "rescanButton")->isEnabled());

  hooks.onList = nullptr;
  QTest::mouseClick(button(view, "rescanButton"), Qt::LeftButton);
  ASSERT_TRUE(settled(view));
  EXPECT_EQ(view.model().list().groupCount(), 1u);
}

TEST_F(DuplicateFinderViewTest, ShowsEachPhasesProgressAndProposesNothingAfterAStoppedSearch) {
  // 110 files of lengths of their own, walked first: the sizing phase reports at 100.
  for (int i = 1; i <= 110; ++i) writeFileOfSize(home / "Desktop" / ("f" + std::to_string(i)), i);
  // Twelve candidates: ten copies of one content, hashed first (the longer), two of another.
  for (int i = 0; i < 10; ++i) writeFileOfSize(home / "Documents" / ("a" + std::to_string(i)), 5000, 'a');
  writeFileOfSize(home / "Pictures/b0", 3000, 'b');
  writeFileOfSize(home / "Pictures/b1", 3000, 'b');

  morvantide::testing::HookFileSystem hooks;
  hooks.trigger = home / "Documents";
  hooks.onList = [this] { listed.arriveAndWait(); };
  std::atomic<int> opened{0};
  hooks.onOpen = [this, &opened](const fs::path&) {
    if (++opened == 10) hashing.arriveAndWait();
  };
  useScanner(hooks, fixture.services().trash());

  DuplicateFinderView view(services);
  view.show();
  auto* progress = view.findChild<QWidget*>(QStringLiteral("scanProgress"));
  auto* indicatorLabel = view.findChild<app::StyledLabel*>(QStringLiteral("scanningLabel"));
  auto* label = view.findChild<app::StyledLabel*>(QStringLiteral("progressLabel"));
  auto* bar = view.findChild<QProgressBar*>(QStringLiteral("progressBar"));
  // Before the first report: the turning indicator and its title.
  EXPECT_TRUE(progress->isVisible());
  EXPECT_TRUE(indicatorLabel->isVisible());
  EXPECT_EQ(indicatorLabel->text(), QStringLiteral("Scanning for duplicate files…"));
  EXPECT_FALSE(bar->isVisible());

  ASSERT_TRUE(waitUntil([&] { return label->text() == QStringLiteral("Phase 1: sizing files (100 scanned)…"); }));
  EXPECT_TRUE(bar->isVisible());
  EXPECT_FALSE(indicatorLabel->isVisible());
  EXPECT_EQ(bar->value(), 0);
  EXPECT_EQ(bar->accessibleName(), label->text());
  EXPECT_FALSE(button(view, "rescanButton")->isEnabled());
  EXPECT_FALSE(button(view, "smartSelectButton")->isEnabled());
  EXPECT_FALSE(button(view, "moveToTrashButton")->isEnabled());

  listed.release();
  ASSERT_TRUE(waitUntil([&] { return label->text() == QStringLiteral("Phase 2: hashing 10 of 12 candidates…"); }));
  EXPECT_EQ(bar->value(), bar->maximum() * 10 / 12);

  // Stopped while hashing: what was found shows, with nothing proposed.
  QTest::mouseClick(view.findChild<QPushButton*>(QStringLiteral("stopScanningButton")), Qt::LeftButton);
  hashing.release();
  ASSERT_TRUE(settled(view));
  ASSERT_NE(view.list().groupCount(), 0u);
  EXPECT_EQ(selected(view), 0u);
  for (auto* box : boxes(view)) EXPECT_FALSE(box->isChecked());
  EXPECT_FALSE(button(view, "moveToTrashButton")->isEnabled());
  EXPECT_TRUE(button(view, "smartSelectButton")->isEnabled());
  EXPECT_TRUE(button(view, "rescanButton")->isEnabled());

  // A search that runs to its end proposes every copy but the best of each group.
  QTest::mouseClick(button(view, "rescanButton"), Qt::LeftButton);
  ASSERT_TRUE(settled(view));
  EXPECT_EQ(view.list().groupCount(), 2u);
  EXPECT_EQ(button(view, "moveToTrashButton")->text(), QStringLiteral("Move 10 Duplicates to Trash"));
}

// The copy that stayed is recorded in the move's history entry with why, beside what moved, as a
// clean's failures are.
TEST_F(DuplicateFinderViewTest, ACopyThatCouldNotBeMovedStaysListedAndIsRecordedWithWhy) {
  writeFileOfSize(home / "Desktop/a.jpg", 5000, 'a');
  writeFileOfSize(home / "Downloads/a.jpg", 5000, 'a');
  writeFileOfSize(home / "Pictures/a.jpg", 5000, 'a');
  writeFileOfSize(home / "Desktop/b.txt", 3000, 'b');
  writeFileOfSize(home / "Documents/b.txt", 3000, 'b');
  TestTrash refusing(fixture.services().trash(), home / "Desktop/a.jpg");
  refusing.refuseWith(ENOSPC);
  useScanner(platform::systemFileSystem(), refusing);

  DuplicateFinderView view(services);
  view.show();
  ASSERT_TRUE(settled(view));
  ASSERT_EQ(selected(view), 3u);
  QTest::mouseClick(button(view, "moveToTrashButton"), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return !view.isMoving(); }));

  // The group of three keeps the copy that failed beside the kept one, saying why in words; the
  // group of two is gone.
  EXPECT_EQ(pathsOf(view.list()), (std::vector<std::vector<std::string>>{{"Desktop/a.jpg", "Pictures/a.jpg"}}));
  EXPECT_EQ(notes(view), QStringList{QStringLiteral("Could not be moved to the Trash: the disk is full")});
  EXPECT_EQ(starred(view), std::vector<std::string>{(home / "Pictures/a.jpg").string()});
  ASSERT_EQ(boxes(view).size(), 1u);
  EXPECT_EQ(boxes(view)[0]->accessibleName().toStdString(), (home / "Desktop/a.jpg").string());
  EXPECT_FALSE(boxes(view)[0]->isChecked());
  EXPECT_TRUE(fs::exists(home / "Desktop/a.jpg"));
  EXPECT_FALSE(fs::exists(home / "Downloads/a.jpg"));
  EXPECT_FALSE(fs::exists(home / "Desktop/b.txt"));
  const auto entries = history();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].itemNames, (std::vector<std::string>{"a.jpg", "b.txt"}));
  EXPECT_EQ(entries[0].totalBytes, 8000);
  EXPECT_EQ(entries[0].failures, (std::vector<engine::CleanupFailure>{
                                     {(home / "Desktop/a.jpg").string(), engine::MoveFailureReason::diskFull}}));
  EXPECT_FALSE(button(view, "moveToTrashButton")->isEnabled());
}

// A screen reader finds the list under the screen's name and reads each row as its file's name,
// then its size, its folder, and that it is the copy kept or why a move left it; each copy's tick
// box says its state.
TEST_F(DuplicateFinderViewTest, AScreenReaderReadsEachRowAsItsFileSizeFolderAndFate) {
  writeCopies();
  TestTrash refusing(fixture.services().trash(), home / "Desktop/a.jpg");
  useScanner(platform::systemFileSystem(), refusing);
  DuplicateFinderView view(services);
  view.resize(860, 640);
  view.show();
  ASSERT_TRUE(settled(view));
  processEvents();

  auto* list = view.findChild<LazyRowList*>(QStringLiteral("duplicateList"));
  EXPECT_EQ(morvantide::testing::listName(list), QStringLiteral("Duplicate Finder"));
  // Each row as "name | description", with its tick box's state where it has one.
  const auto read = [&] {
    filledList(view);
    QStringList rows;
    for (const auto& row : morvantide::testing::readRows(list)) {
      QString line = row.name + QStringLiteral(" | ") + row.description;
      if (const auto box = morvantide::testing::tickBoxIn(row); box.accessible != nullptr) {
        line += box.state.checked ? QStringLiteral(" [x]") : QStringLiteral(" [ ]");
      }
      rows << line;
    }
    return rows;
  };
  const QString kept = QStringLiteral("a.jpg | 5 KB, ~/Pictures, Kept — best-organized location in this group");
  EXPECT_EQ(read(), (QStringList{QStringLiteral("a.jpg | 5 KB, ~/Desktop [x]"),
                                 QStringLiteral("b.jpg | 5 KB, ~/Downloads [x]"),
                                 QStringLiteral("c.jpg | 5 KB, ~/Downloads [x]"), kept}));
  EXPECT_EQ(morvantide::testing::unnamedControls(&view), QStringList());

  QTest::mouseClick(button(view, "moveToTrashButton"), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return !view.isMoving() && view.model().rowCount() == 2; }));
  processEvents();
  EXPECT_EQ(read(),
            (QStringList{QStringLiteral("a.jpg | 5 KB, ~/Desktop, Could not be moved to the Trash [ ]"), kept}));
}

// A copy replaced under its name since the search, or written to since it was hashed, may no
// longer be a copy: it stays, listed with why, out of the history, and the screen says so.
TEST_F(DuplicateFinderViewTest, ACopyThatChangedSinceTheSearchStaysAndTheScreenSaysSo) {
  const auto anHourAgo = std::chrono::system_clock::now() - std::chrono::hours(1);
  const auto changed = home / "Desktop/a.jpg";
  const morvantide::testing::ChangeSinceListed cases[] = {
      {"replaced", [&] { morvantide::testing::replaceFile(changed, std::string(5000, 'a'), anHourAgo); }},
      {"modified", [&] { writeFileOfSize(changed, 5000, 'z'); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    writeCopies();
    for (const auto* copy : copiesOfA) morvantide::testing::setModificationTime(home / copy, anHourAgo);
    DuplicateFinderView view(services);
    view.show();
    ASSERT_TRUE(settled(view));
    ASSERT_EQ(selected(view), 3u);
    auto* note = view.findChild<app::StyledLabel*>(QStringLiteral("changedSinceScanNote"));
    EXPECT_FALSE(note->isVisible());

    c.change();
    QTest::mouseClick(button(view, "moveToTrashButton"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !view.isMoving(); }));
    processEvents();
    EXPECT_TRUE(fs::exists(changed));
    EXPECT_FALSE(fs::exists(home / "Downloads/b.jpg"));
    EXPECT_FALSE(fs::exists(home / "Downloads/c.jpg"));
    EXPECT_EQ(pathsOf(view.list()), (std::vector<std::vector<std::string>>{{"Desktop/a.jpg", "Pictures/a.jpg"}}));
    EXPECT_EQ(notes(view), QStringList{QStringLiteral("Not moved: changed since the scan")});
    EXPECT_TRUE(note->isVisible());
    EXPECT_EQ(note->text(), QStringLiteral("Skipped 1 item (changed since the scan)"));
    ASSERT_FALSE(history().empty());
    EXPECT_EQ(history()[0].itemNames, (std::vector<std::string>{"b.jpg", "c.jpg"}));
    fs::remove(changed);
  }
}

TEST_F(DuplicateFinderViewTest, WhatAnyCleanMovedLeavesTheList) {
  writeCopies();
  writeFileOfSize(home / "Documents/b.txt", 3000, 'b');
  writeFileOfSize(home / "Downloads/Old/b.txt", 3000, 'b');
  DuplicateFinderView view(services);
  view.show();
  ASSERT_TRUE(settled(view));
  ASSERT_EQ(view.list().groupCount(), 2u);
  // Another screen moves a copy of the first group, and the folder that holds one of the
  // second's two files: that group has nothing left to clean.
  ASSERT_TRUE(services.trashMoves.moveToTrash(home / "Downloads/Old"));
  ASSERT_TRUE(services.trashMoves.moveToTrash(home / "Desktop/a.jpg"));
  ASSERT_TRUE(waitUntil([&] { return view.list().groupCount() == 1 && view.list().fileCount() == 3; }));
  EXPECT_EQ(pathsOf(view.list()),
            (std::vector<std::vector<std::string>>{{"Downloads/b.jpg", "Downloads/c.jpg", "Pictures/a.jpg"}}));
  EXPECT_EQ(selected(view), 2u);
}

TEST_F(DuplicateFinderViewTest, AMoveGoesOnAfterTheScreenIsLeftAndRecordsWhatMoved) {
  writeCopies();
  TestTrash held(fixture.services().trash(), {}, &moving);
  useScanner(platform::systemFileSystem(), held);

  auto view = std::make_unique<DuplicateFinderView>(services);
  view->show();
  // Held at its first copy while the screen goes.
  ASSERT_TRUE(startHeldMove(*view));
  view.reset();
  processEvents();
  moving.release();
  fixture.jobs().waitForIdle();
  processEvents();
  for (const auto* copy : copiesOfA) EXPECT_FALSE(fs::exists(home / copy));
  EXPECT_TRUE(fs::exists(home / "Pictures/a.jpg"));
  expectOneEntry({"a.jpg", "b.jpg", "c.jpg"});
}

// What a move has moved is in the history while it runs, a batch at a time, so a run that ends
// half-way (killed, logged out) has recorded all but its last batch.
TEST_F(DuplicateFinderViewTest, AMoveRecordsWhatMovedWhileItRuns) {
  writeCopies();
  TestTrash held(fixture.services().trash(), {}, &moving, &secondMove);
  useScanner(platform::systemFileSystem(), held);

  DuplicateFinderView view(services);
  view.show();
  ASSERT_TRUE(startHeldMove(view));
  // A batch falls due with the first copy: its interval has passed since the move began.
  fixture.environment().advance(engine::CleanupRecording::batchInterval);
  moving.release();
  ASSERT_TRUE(waitUntil([&] { return secondMove.reached(); }));
  expectOneEntry({"a.jpg"});

  secondMove.release();
  ASSERT_TRUE(waitUntil([&] { return !view.isMoving(); }));
  // The rest joins the same entry.
  expectOneEntry({"a.jpg", "b.jpg", "c.jpg"});
}

TEST_F(DuplicateFinderViewTest, StoppingAMoveKeepsTheCopiesNotYetMovedAndRecordsWhatMoved) {
  writeCopies();
  TestTrash held(fixture.services().trash(), {}, &moving);
  useScanner(platform::systemFileSystem(), held);

  DuplicateFinderView view(services);
  view.show();
  ASSERT_TRUE(startHeldMove(view));
  EXPECT_TRUE(view.isMoving());
  EXPECT_TRUE(view.findChild<QWidget*>(QStringLiteral("moveProgress"))->isVisible());
  EXPECT_FALSE(button(view, "rescanButton")->isEnabled());
  EXPECT_FALSE(button(view, "moveToTrashButton")->isEnabled());
  QTest::mouseClick(button(view, "stopMovingButton"), Qt::LeftButton);
  moving.release();
  ASSERT_TRUE(waitUntil([&] { return !view.isMoving(); }));

  // The copy under way when the stop came went; the two after it stay, listed without a note.
  EXPECT_FALSE(fs::exists(home / "Desktop/a.jpg"));
  EXPECT_TRUE(fs::exists(home / "Downloads/b.jpg"));
  EXPECT_TRUE(fs::exists(home / "Downloads/c.jpg"));
  EXPECT_EQ(pathsOf(view.list()),
            (std::vector<std::vector<std::string>>{{"Downloads/b.jpg", "Downloads/c.jpg", "Pictures/a.jpg"}}));
  EXPECT_TRUE(notes(view).isEmpty());
  EXPECT_EQ(selected(view), 0u);
  expectOneEntry({"a.jpg"});
}

// The list holds a row for every file, but widgets only for the rows in view: a search that
// finds a hundred thousand copies costs the window no more than one that finds a hundred.
TEST_F(DuplicateFinderViewTest, RowsAreMadeOnlyAsTheyComeIntoView) {
  // 1,000 groups of three copies, all of one length: one class, so the group limit takes all.
  for (int group = 0; group < 1000; ++group) {
    char content[16];
    std::snprintf(content, sizeof content, "content %06d", group);
    for (const auto* folder : {"Desktop", "Documents", "Music"}) {
      writeFile(home / folder / ("f" + std::to_string(group)), content);
    }
  }
  DuplicateFinderView view(services);
  view.resize(860, 640);
  view.show();
  ASSERT_TRUE(waitUntil([&] { return !view.isScanning(); }, 60'000));
  ASSERT_EQ(view.list().groupCount(), 1000u);
  EXPECT_EQ(view.model().rowCount(), 3000);
  EXPECT_EQ(selected(view), 2000u);
  EXPECT_EQ(button(view, "moveToTrashButton")->text(), QStringLiteral("Move 2000 Duplicates to Trash"));

  auto* list = view.findChild<LazyRowList*>(QStringLiteral("duplicateList"));
  ASSERT_NE(list, nullptr);
  ASSERT_TRUE(waitUntil([&] { return !list->isFilling(); }));
  const auto rows = [&] { return view.findChildren<QWidget*>(QStringLiteral("duplicateRow")); };
  // Each row is at least a line of text tall: the view cannot show more than its height holds.
  const int inView = list->viewport()->height() / 16 + 2 * LazyRowList::rowsBeyondView;
  EXPECT_GT(rows().size(), 3);
  EXPECT_LE(rows().size(), inView);
  EXPECT_EQ(rows().size(), list->madeRowCount());
  ASSERT_NE(list->rowWidget(0), nullptr);
  EXPECT_EQ(list->rowWidget(2999), nullptr);

  // A tick made in view is kept by the model, not by the row, and is there again when the row
  // comes back.
  auto* box = list->rowWidget(0)->findChild<QCheckBox*>(QStringLiteral("copyCheckBox"));
  ASSERT_NE(box, nullptr);
  ASSERT_TRUE(box->isChecked());
  clickCheckBox(box);
  EXPECT_FALSE(view.model().isSelected(0));
  EXPECT_EQ(selected(view), 1999u);
  list->scrollToRow(2999);
  processEvents();
  EXPECT_EQ(list->rowWidget(0), nullptr);
  ASSERT_NE(list->rowWidget(2999), nullptr);
  // Groups come in the walk order of their first files, names in byte order: "f999" is last.
  EXPECT_EQ(list->rowWidget(2999)->findChild<app::ElidedLabel*>(QStringLiteral("copyPath"))->fullText().toStdString(),
            (home / "Music/f999").string());
  EXPECT_LE(rows().size(), inView);
  list->scrollToRow(0);
  processEvents();
  ASSERT_NE(list->rowWidget(0), nullptr);
  EXPECT_FALSE(list->rowWidget(0)->findChild<QCheckBox*>(QStringLiteral("copyCheckBox"))->isChecked());
}

// A move of more than a thousand copies asks first; up to a thousand it starts at once.
TEST_F(DuplicateFinderViewTest, AMoveOfMoreThanAThousandCopiesAsksFirst) {
  for (int i = 0; i <= 1001; ++i) writeFile(home / "Documents" / ("copy-" + std::to_string(i)), "one content");
  TestTrash held(fixture.services().trash(), {}, &moving);
  useScanner(platform::systemFileSystem(), held);
  DuplicateFinderView view(services);
  view.show();
  ASSERT_TRUE(waitUntil([&] { return !view.isScanning(); }, 60'000));
  ASSERT_EQ(selected(view), 1001u);

  QTest::mouseClick(button(view, "moveToTrashButton"), Qt::LeftButton);
  auto* box = testing::openConfirmation(&view);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->text(), QStringLiteral("Move 1001 Duplicates to Trash?"));
  testing::answer(box, "cancelButton");
  processEvents();
  EXPECT_FALSE(view.isMoving());
  EXPECT_FALSE(moving.reached());
  EXPECT_EQ(selected(view), 1001u);

  // One unticked: a thousand go without a question.
  clickCheckBox(boxes(view)[0]);
  ASSERT_EQ(selected(view), 1000u);
  QTest::mouseClick(button(view, "moveToTrashButton"), Qt::LeftButton);
  EXPECT_EQ(testing::openConfirmation(&view), nullptr);
  EXPECT_TRUE(view.isMoving());
  ASSERT_TRUE(waitUntil([&] { return moving.reached(); }));
  QTest::mouseClick(button(view, "stopMovingButton"), Qt::LeftButton);
  moving.release();
  ASSERT_TRUE(waitUntil([&] { return !view.isMoving(); }));
  EXPECT_EQ(view.list().fileCount(), 1001u);
}

// However the copies were found and whatever changed on disk since, a move leaves one copy of
// each group in place.
TEST_F(DuplicateFinderViewTest, AMoveNeverTakesTheLastCopyOfAGroup) {
  const struct {
    const char* name;
    std::function<void()> before;  // builds the home
    std::function<void()> after;   // changes it between the search and the move
    const char* copy;              // the copy Smart Select proposes
    engine::CopyFate why;          // what its row says after the move
  } cases[] = {
      // A content folder that became a link to the kept copy's folder: one file under two paths.
      {"folder linked since",
       [&] {
         writeFile(home / "Desktop/only.txt", "the only copy");
         writeFile(home / "Documents/Desk/only.txt", "the only copy");
       },
       [&] {
         fs::remove_all(home / "Desktop");
         makeSymlink(home / "Documents/Desk", home / "Desktop");
       },
       "Desktop/only.txt", engine::CopyFate::keptCopyIsCopy},
      // The kept copy went away after the search.
      {"kept copy removed",
       [&] {
         writeFile(home / "Desktop/a.txt", "same");
         writeFile(home / "Pictures/a.txt", "same");
       },
       [&] { fs::remove(home / "Pictures/a.txt"); }, "Desktop/a.txt", engine::CopyFate::keptCopyMissing},
      // The kept copy was rewritten after the search: same length, other bytes.
      {"kept copy changed",
       [&] {
         writeFile(home / "Desktop/b.txt", "same content");
         writeFile(home / "Pictures/b.txt", "same content");
       },
       [&] { writeFile(home / "Pictures/b.txt", "other bytes!"); }, "Desktop/b.txt", engine::CopyFate::keptCopyChanged},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(home / "Desktop");
    fs::remove_all(home / "Documents");
    fs::remove_all(home / "Pictures");
    c.before();
    DuplicateFinderView view(services);
    view.show();
    ASSERT_TRUE(settled(view));
    ASSERT_EQ(view.list().groupCount(), 1u);
    ASSERT_EQ(boxes(view).size(), 1u);
    EXPECT_EQ(starred(view).size(), 1u);
    EXPECT_EQ(boxes(view)[0]->accessibleName().toStdString(), (home / c.copy).string());
    c.after();
    QTest::mouseClick(button(view, "moveToTrashButton"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !view.isMoving(); }));

    EXPECT_EQ(readFile(home / c.copy).empty(), false);
    EXPECT_FALSE(fs::exists(trashFiles) && !fs::is_empty(trashFiles));
    EXPECT_TRUE(history().empty());
    // Still on disk, so still listed, saying why.
    EXPECT_EQ(view.list().groupCount(), 1u);
    EXPECT_EQ(notes(view), QStringList{storage_texts::stayedNote({c.why})});
  }
  const auto lines = static_cast<platform::testing::RecordingAuditLog&>(fixture.services().auditLog()).messages();
  ASSERT_EQ(lines.size(), 3u);
  for (const auto& line : lines) EXPECT_NE(line.find("blocked"), std::string::npos) << line;
}

}  // namespace
}  // namespace morvantide::ui
