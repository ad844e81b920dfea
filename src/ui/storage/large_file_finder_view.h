#pragma once

#include <QString>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

#include "app/job_runner.h"
#include "app/kit/list_screen_frame.h"
#include "app/screen_services.h"
#include "core/uuid.h"
#include "engine/storage/storage_scanner.h"

class QPushButton;

namespace morvantide::app {
class BusyView;
class StyledLabel;
}

namespace morvantide::ui {

class RowList;

// The Large File Finder: the biggest files of the content folders (Desktop, Documents,
// Downloads, Pictures, Movies and Music), every one of at least 100,000,000 bytes, largest
// first, at most 50. The user ticks rows and moves the ticked files to the Trash at once (the
// Trash is the safety net); what moved leaves the list and is recorded in the cleanup history
// under "Large File Finder". A file that could not be moved stays listed and says so; so does one
// that changed since the scan (replaced, or modified), which the move leaves where it is. A screen
// reader reads the list under the screen's name, each row as the file's name, size and folder.
class LargeFileFinderView final : public app::ListScreenFrame {
  Q_OBJECT

 public:
  static constexpr std::int64_t minimumSizeBytes = 100'000'000;
  static constexpr std::size_t fileLimit = 50;
  static constexpr std::string_view historySource = "Large File Finder";

  // Starts scanning at once.
  explicit LargeFileFinderView(const app::ScreenServices& services, QWidget* parent = nullptr);
  ~LargeFileFinderView() override;

  // Asks a scan under way to stop and starts a new one; the ticks are cleared.
  void startScan();
  // Moves the ticked files to the Trash and records what moved. The move goes on to its end
  // (and its history entry is written) even when the screen goes first.
  void trashSelected();

  bool isScanning() const { return scanning_; }
  // The rows, largest first.
  const std::vector<engine::LargeFile>& files() const { return files_; }
  // The ids of the ticked rows.
  const std::set<Uuid>& selected() const { return selected_; }
  // The ids of the rows whose file the last move could not move, or left because it changed
  // since the scan.
  const std::set<Uuid>& notMoved() const { return notMoved_; }

 private:
  struct MoveResult;

  // Ends the scan with its files, or with what made it fail.
  void finishScan(std::uint64_t number, std::vector<engine::LargeFile> files,
                  std::optional<QString> failure = std::nullopt);
  void finishMove(MoveResult result);
  void setTicked(const Uuid& id, bool ticked);
  // Shows the content that the state calls for.
  void refresh();
  void rebuildList();
  QWidget* makeRow(const engine::LargeFile& file);
  void refreshMoveButton();

  const app::ScreenServices& services_;
  // Shared with the scans and moves, which may outlast the screen.
  std::shared_ptr<engine::StorageScanner> scanner_;
  std::vector<engine::LargeFile> files_;
  std::set<Uuid> selected_;
  std::set<Uuid> notMoved_;
  // Of those, the ones whose move failed for a reason the screen can put in words.
  std::map<Uuid, engine::MoveFailureReason> whyNotMoved_;
  bool scanning_ = false;
  // What the last scan failed with; none when it ended.
  std::optional<QString> failure_;
  app::JobHandle scanJob_;
  // Tells the result of the latest scan from that of one it replaced.
  std::uint64_t scanNumber_ = 0;

  app::BusyView* busy_;
  RowList* list_;
  QPushButton* rescanButton_;
  // How many files the last move left because they changed since the scan.
  app::StyledLabel* changedNote_;
  QPushButton* moveButton_;
};

}  // namespace morvantide::ui
