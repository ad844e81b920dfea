#pragma once

#include <QWidget>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/duplicate_moves.h"
#include "app/job_runner.h"
#include "app/screen_services.h"
#include "ui/storage/duplicate_list.h"
#include "ui/storage/duplicate_list_model.h"

class QProgressBar;
class QPushButton;

namespace morvantide::app {
class ActivityIndicator;
class ListScreenFrame;
class StyledLabel;
class TintedButton;
}  // namespace morvantide::app

namespace morvantide::ui {

class DuplicateRows;
class LazyRowList;

// The Duplicate Finder: searches the content folders for files with identical content as soon
// as it is built, shows them in groups with the best-organized copy of each kept (starred, never
// selectable), proposes the others for cleanup, and moves the copies the user leaves ticked to
// the Trash with one cleanup-history entry. It never deletes. The list makes the widgets of its
// rows only as they come into view, and everything it does with every file (building the list,
// planning and making a move) runs off the GUI thread, so that a hundred thousand copies cost the
// window no more than a hundred.
class DuplicateFinderView final : public QWidget {
  Q_OBJECT

 public:
  static constexpr std::int64_t maxGroups = 100;
  static constexpr std::string_view historySource = app::DuplicateMoves::source;
  // A move of more copies than this asks first.
  static constexpr std::size_t movesWithoutAsking = 1000;

  explicit DuplicateFinderView(const app::ScreenServices& services, QWidget* parent = nullptr);
  // Stops the search; a move goes on to its end without the screen.
  ~DuplicateFinderView() override;

  // Starts a new search, stopping the one running; the groups shown stay until it ends. It
  // stops after maxGroups groups (see DuplicateFinder::search) until the user asked to search on.
  void startScan();
  // Searches again without the group limit, as every later search of this screen does: what a
  // search that stopped at the limit offers.
  void searchOn();
  // Selects every copy but each group's best, replacing the selection.
  void smartSelect();
  // Moves the selected copies to the Trash, off the GUI thread, once the user agreed where there
  // are more than movesWithoutAsking of them. When done, those that moved leave the list, those
  // that stayed say why, and nothing is selected.
  void trashSelected();

  const DuplicateList& list() const { return model_->list(); }
  const DuplicateListModel& model() const { return *model_; }
  bool isScanning() const { return isScanning_; }
  bool isMoving() const { return isMoving_; }
  // Whether the groups shown are those a search found before it stopped at maxGroups.
  bool stoppedAtLimit() const { return stoppedAtLimit_; }

 private:
  struct ScanOutcome {
    std::shared_ptr<const DuplicateList> list;
    DuplicateList::Selection selection;
    bool stoppedAtLimit = false;
  };

  void finishScan(ScanOutcome outcome);
  // Ends the search with what made it fail, in place of the groups.
  void failScan(const QString& message);
  void startMove();
  void finishMove(std::vector<engine::CopyOutcome> outcomes);
  // Drops from the list what a move of any feature took away from `place`: the places told
  // together are dropped at once, and while a search or a move of this screen runs, from the list
  // it ends with.
  void dropMoved(const std::filesystem::path& place);
  void dropMovedMeanwhile();
  void refresh();
  void refreshProgress();
  void refreshMoveProgress();
  QWidget* makeProgressView();
  QWidget* makeMoveView();

  const app::ScreenServices& services_;
  // Shared with the jobs that use it: a search or a move may outlive the screen.
  std::shared_ptr<engine::StorageScanner> scanner_;
  DuplicateListModel* model_;
  std::unique_ptr<DuplicateRows> rows_;
  bool isScanning_ = false;
  // What the last search failed with; none when it ended.
  std::optional<QString> scanFailure_;
  bool isMoving_ = false;
  bool stoppedAtLimit_ = false;
  // The user asked for every group: the searches of this screen no longer stop at maxGroups.
  bool withoutLimit_ = false;
  app::JobHandle scanJob_;
  app::JobHandle moveJob_;
  std::optional<engine::DuplicateScanProgress> scanProgress_;
  // What moves took away while a search, a move or a drop ran, to drop from the list it ends with;
  // as text, since a move of this screen tells of each of its hundred thousand copies.
  std::vector<std::string> movedMeanwhile_;
  // A drop of what moved is being made on a worker.
  bool isDropping_ = false;
  app::DuplicateMoves::Progress moveProgress_;
  // Counts the searches started, so that a late answer about an earlier one changes nothing.
  std::uint64_t scanNumber_ = 0;

  app::ListScreenFrame* frame_;
  QWidget* progressView_;
  app::ActivityIndicator* indicator_;
  app::StyledLabel* indicatorLabel_;
  app::StyledLabel* progressLabel_;
  QProgressBar* progressBar_;
  QWidget* moveView_;
  app::StyledLabel* moveLabel_;
  QProgressBar* moveBar_;
  QPushButton* stopMoveButton_;
  LazyRowList* list_;
  QPushButton* rescanButton_;
  QPushButton* smartSelectButton_;
  app::StyledLabel* wastedLabel_;
  app::StyledLabel* limitNote_;
  // How many copies the last move left because they changed since the search.
  app::StyledLabel* changedNote_;
  QPushButton* searchOnButton_;
  app::TintedButton* moveButton_;
};

}  // namespace morvantide::ui
