#pragma once

#include <QScrollArea>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

#include "app/app_navigator.h"
#include "app/screen_services.h"
#include "engine/common/cleanable_item.h"

class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace morvantide::app {
class ActivityIndicator;
class GlassCard;
class HealthRingView;
class StatCardGrid;
class StyledLabel;
}  // namespace morvantide::app

namespace morvantide::ui {

// The first screen: the smart scan across junk, browser caches, Mail attachments, old Downloads,
// launch items and large files, with a summary of what it found and one "Move to Trash" for all
// of it after a confirmation that lists what will move; then the health score, the live figures
// and a word on safety. The scan and the clean belong to the shared scan state, so they go on
// when the screen is left and show in the tray too; the screen only follows that state. Each
// time it is built it asks the health monitor for fresh figures and restarts the refresh of the
// junk total.
class DashboardView final : public QScrollArea {
  Q_OBJECT

 public:
  static constexpr int padding = 28;
  static constexpr int spacing = 28;
  // The figure cards' columns are wider than the monitor screens' 200.
  static constexpr int statColumnWidth = 220;

  DashboardView(const app::ScreenServices& services, app::AppNavigator& navigator, QWidget* parent = nullptr);

  // Starts the smart scan (the shared state ignores a second start).
  void scanEverything();
  // Asks to move every item of the result now shown; the confirmation lists them and moves
  // exactly those.
  void confirmClean();
  // The bytes the last confirmed clean of this screen moved; the banner shows while present.
  std::optional<std::int64_t> lastCleanedBytes() const { return lastCleanedBytes_; }

 private:
  QWidget* makeHeader();
  QWidget* makeScanCard();
  QWidget* makeBanner();
  QWidget* makeHealthRow();
  QWidget* makeNotice();
  // The card's content for the result now shown.
  QWidget* makeResults();
  void clean(std::vector<engine::CleanableItem> items);
  void refreshCard();
  void refreshHealth();

  const app::ScreenServices& services_;
  app::AppNavigator& navigator_;
  std::optional<std::int64_t> lastCleanedBytes_;
  // How many items the last clean left because they were no longer what the scan showed.
  std::size_t lastSkipped_ = 0;
  // What the last clean could not move, and why, as the banner says it.
  QStringList lastNotMoved_;
  // Whether a clean of the shared state ran when last looked at.
  bool cleaning_ = false;

  app::StyledLabel* headerTitle_;
  app::ActivityIndicator* scanIndicator_;
  QVBoxLayout* cardBody_;
  QWidget* phase_;
  app::StyledLabel* phaseText_;
  QWidget* prompt_;
  QWidget* results_ = nullptr;
  QPushButton* scanButton_;
  QPushButton* moveButton_;
  QPushButton* reviewButton_;
  app::GlassCard* banner_;
  app::StyledLabel* bannerText_;
  app::HealthRingView* ring_;
  app::StatCardGrid* stats_;
};

}  // namespace morvantide::ui
