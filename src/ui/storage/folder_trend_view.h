#pragma once

#include <QDialog>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/job_runner.h"
#include "app/screen_services.h"
#include "engine/storage/storage_history_store.h"
#include "ui/storage/trend_chart.h"

class QVBoxLayout;

namespace morvantide::ui {

// The size history of one top-level folder of the home folder over the last 30 days, as a line
// in gigabytes with the area under it, shown as a sheet over the Storage Analyzer. With fewer
// than two measurements it says that there is not enough history yet. It reads the history once
// when it opens and changes nothing; it closes by the window's own means (Escape or its title
// bar), and goes away when closed. Where the chart module cannot be opened it says so in place of
// the chart.
class FolderTrendView final : public QDialog {
  Q_OBJECT

 public:
  static constexpr int days = 30;
  static constexpr int sheetWidth = 480;

  // `openChartModule` opens the module that draws the chart, the first time there is one to draw.
  FolderTrendView(const app::ScreenServices& services, std::string folderName, QWidget* parent = nullptr,
                  std::function<MakeTrendChart()> openChartModule = openTrendChartModule);
  ~FolderTrendView() override;

  const std::string& folderName() const { return folderName_; }
  // True once the history has been read; the measurements are then in points().
  bool isLoaded() const { return loaded_; }
  const std::vector<engine::StorageHistoryStore::TrendPoint>& points() const { return points_; }

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void showPoints(std::vector<engine::StorageHistoryStore::TrendPoint> points);
  QWidget* makeChart();
  static TrendChart::Look chartLook();

  std::string folderName_;
  std::vector<engine::StorageHistoryStore::TrendPoint> points_;
  bool loaded_ = false;
  QVBoxLayout* column_;
  // Holds the place of the chart or the text until the history has been read.
  QWidget* pending_;
  std::function<MakeTrendChart()> openChartModule_;
  std::unique_ptr<TrendChart> chart_;
  app::JobHandle load_;
};

}  // namespace morvantide::ui
