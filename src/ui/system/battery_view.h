#pragma once

#include <optional>

#include "app/job_runner.h"
#include "app/kit/tool_screen_frame.h"
#include "app/screen_services.h"
#include "services/health/hardware_status_reader.h"

namespace morvantide::app {
class BusyView;
class GlassCard;
class StatCardGrid;
}  // namespace morvantide::app

namespace morvantide::ui {

// The Battery screen: the charge as the shared health monitor measures it, and the battery's
// health, cycle count and temperature as the battery reports them; each card only when its
// figures were read; a machine where none was read says it found no battery. Opening the screen
// and "Refresh" each ask the monitor to refresh and read the battery; the cards stay until the
// new reading replaces them.
class BatteryView final : public app::ToolScreenFrame {
  Q_OBJECT

 public:
  // Reads the battery at once.
  explicit BatteryView(const app::ScreenServices& services, QWidget* parent = nullptr);
  ~BatteryView() override;

  void load();

  // The last reading; none before the first has come.
  const std::optional<services::HardwareStatusReader::BatteryDetail>& detail() const { return detail_; }

 private:
  void showCards();

  const app::ScreenServices& services_;
  std::optional<services::HardwareStatusReader::BatteryDetail> detail_;
  app::JobHandle loadJob_;

  app::BusyView* busy_;
  app::StatCardGrid* grid_;
  app::GlassCard* noBattery_;
};

}  // namespace morvantide::ui
