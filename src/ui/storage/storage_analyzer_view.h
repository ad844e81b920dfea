#pragma once

#include <QString>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/job_runner.h"
#include "app/kit/tool_screen_frame.h"
#include "app/screen_services.h"
#include "engine/storage/storage_history_store.h"
#include "engine/storage/storage_scanner.h"

class QButtonGroup;
class QPushButton;
class QVBoxLayout;

namespace morvantide::app {
class BusyView;
class StyledLabel;
}  // namespace morvantide::app

namespace morvantide::ui {

class TreemapView;

// The Storage Analyzer: measures every entry of the home folder, hidden ones included (and shown
// dimmed), with the Trash and our own folders as entries of their own, and shows them as the
// Space Map or as a list of rows with bars in proportion to the largest, under the folders that
// grew fast in the last week. Every whole measurement records the day's sizes in the storage
// history. Clicking a folder shows it in the file manager; a row's chart button opens the
// folder's size history. A measurement that was stopped, or that could not read every folder,
// is marked partial and never recorded; one that failed says what failed in place of the folders.
class StorageAnalyzerView final : public app::ToolScreenFrame {
  Q_OBJECT

 public:
  enum class ViewMode { spaceMap, list };

  static constexpr int growthDays = engine::StorageHistoryStore::insightDays;
  static constexpr int spaceMapHeight = 300;

  // Starts measuring at once.
  explicit StorageAnalyzerView(const app::ScreenServices& services, QWidget* parent = nullptr);
  ~StorageAnalyzerView() override;

  using Sizes = engine::StorageScanner::Sizes;

  // Asks a measurement under way to stop and starts a new one.
  void startScan(Sizes sizes);

  bool isScanning() const { return scanning_; }
  ViewMode viewMode() const { return viewMode_; }
  // The last measurement's folders, largest first.
  const std::vector<engine::FolderSize>& folders() const { return folders_; }
  const std::vector<engine::GrowthInsight>& insights() const { return insights_; }
  // Whether the folders shown are only a part of the home folder's.
  bool isPartial() const { return partial_; }
  // The folder whose size history is open.
  const std::optional<std::string>& trendFolderName() const { return trendFolderName_; }
  // The size the bars are measured against: the largest folder's, or 1 when there is none.
  std::int64_t maxSize() const;

 private:
  struct Measurement;

  void finishScan(Measurement measurement);
  // Shows why the measurement failed in place of the folders.
  void failScan(const QString& message);
  void setViewMode(ViewMode mode);
  // Shows the entry in the file manager: the Trash as the Trash, anything else selected in its
  // folder; says so when nothing could.
  void reveal(const engine::FolderSize& folder);
  // Opens the size history kept under the entry's name.
  void openTrend(const engine::FolderSize& folder);
  // Shows the content that the state calls for.
  void refresh();
  void rebuildResults();

  const app::ScreenServices& services_;
  // Shared with the measurement, which may outlast the screen by a moment.
  std::shared_ptr<engine::StorageScanner> scanner_;
  std::vector<engine::FolderSize> folders_;
  std::vector<engine::GrowthInsight> insights_;
  bool scanning_ = false;
  bool partial_ = false;
  app::JobHandle scanJob_;
  // Tells the result of the latest measurement from that of one it replaced.
  std::uint64_t scanNumber_ = 0;
  std::optional<std::string> trendFolderName_;
  // What the last measurement failed with; none when it succeeded.
  std::optional<QString> failure_;
  ViewMode viewMode_ = ViewMode::spaceMap;

  QPushButton* rescanButton_;
  QButtonGroup* modes_;
  app::BusyView* busy_;
  app::StyledLabel* empty_;
  QWidget* results_;
  QWidget* partialNotice_;
  app::StyledLabel* partialTotal_;
  QWidget* growthSection_;
  QVBoxLayout* growthRows_;
  QWidget* spaceMapSection_;
  TreemapView* treemap_;
  QWidget* listSection_;
  QVBoxLayout* listRows_;
};

}  // namespace morvantide::ui
