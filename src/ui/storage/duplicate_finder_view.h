#pragma once

#include <QWidget>

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/job_runner.h"
#include "app/screen_services.h"
#include "ui/storage/duplicate_selection.h"

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;

namespace morvantide::app {
class ActivityIndicator;
class ListScreenFrame;
class StyledLabel;
class TintedButton;
}  // namespace morvantide::app

namespace morvantide::ui {

class RowList;

// The Duplicate Finder: searches the content folders for files with identical content as soon
// as it is built, shows them in groups with the best-organized copy of each kept (starred, never
// selectable), proposes the others for cleanup, and moves the copies the user leaves ticked to
// the Trash with one cleanup-history entry. It never deletes.
class DuplicateFinderView final : public QWidget {
  Q_OBJECT

 public:
  static constexpr std::int64_t maxGroups = 100;
  static constexpr std::string_view historySource = "Duplicate Finder";

  explicit DuplicateFinderView(const app::ScreenServices& services, QWidget* parent = nullptr);
  ~DuplicateFinderView() override;

  // Starts a new search, stopping the one running; the groups shown stay until it ends.
  void startScan();
  // Selects every copy but each group's best, replacing the selection.
  void smartSelect();
  // Moves the selected copies to the Trash, off the GUI thread; when done, those that moved leave
  // the list and nothing is selected.
  void trashSelected();

  const std::vector<engine::DuplicateGroup>& groups() const { return groups_; }
  const duplicates::Selection& selection() const { return selected_; }
  bool isScanning() const { return isScanning_; }

 private:
  struct ScanOutcome {
    std::vector<engine::DuplicateGroup> groups;
    bool stopped = false;
  };

  void finishScan(ScanOutcome outcome);
  void setSelected(const Uuid& id, bool selected);
  void rebuildList();
  void refresh();
  void refreshProgress();
  QWidget* makeProgressView();
  QWidget* makeRow(const engine::LargeFile& file, bool kept);

  const app::ScreenServices& services_;
  // Shared with the jobs that use it: a job may outlive the screen.
  std::shared_ptr<engine::StorageScanner> scanner_;
  std::vector<engine::DuplicateGroup> groups_;
  bool isScanning_ = false;
  duplicates::Selection selected_;
  app::JobHandle scanJob_;
  std::optional<engine::DuplicateScanProgress> scanProgress_;
  // Counts the searches started and the lists shown, so that a late answer about an earlier
  // one changes nothing.
  std::uint64_t scanNumber_ = 0;
  std::uint64_t listNumber_ = 0;

  app::ListScreenFrame* frame_;
  QWidget* progressView_;
  app::ActivityIndicator* indicator_;
  app::StyledLabel* indicatorLabel_;
  app::StyledLabel* progressLabel_;
  QProgressBar* progressBar_;
  RowList* list_;
  std::unordered_map<Uuid, QCheckBox*> checkBoxes_;
  QPushButton* rescanButton_;
  QPushButton* smartSelectButton_;
  app::StyledLabel* wastedLabel_;
  app::TintedButton* moveButton_;
};

}  // namespace morvantide::ui
