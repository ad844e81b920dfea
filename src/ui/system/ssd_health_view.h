#pragma once

#include <optional>

#include "app/job_runner.h"
#include "app/kit/tool_screen_frame.h"
#include "app/screen_services.h"
#include "services/health/hardware_status_reader.h"

namespace morvantide::app {
class BusyView;
class StatCardGrid;
}  // namespace morvantide::app

namespace morvantide::ui {

// The SSD Health screen: the startup disk's SMART status, how full its volume is, whether it is
// solid state, and its temperature and power-on time, each card only when read. A status that was
// read and is not "Verified" brings the warning; a status that could not be read (no disk service,
// or no SMART on the drive) brings a plain note instead, since not knowing is no sign of a failing
// drive.
class SSDHealthView final : public app::ToolScreenFrame {
  Q_OBJECT

 public:
  // Reads the disk at once.
  explicit SSDHealthView(const app::ScreenServices& services, QWidget* parent = nullptr);
  ~SSDHealthView() override;

  void load();

  const std::optional<services::HardwareStatusReader::DiskHealth>& disk() const { return disk_; }

 private:
  void showDisk();

  const app::ScreenServices& services_;
  std::optional<services::HardwareStatusReader::DiskHealth> disk_;
  app::JobHandle loadJob_;

  app::BusyView* busy_;
  app::StatCardGrid* grid_;
  QWidget* warning_;
  QWidget* unknownNote_;
};

}  // namespace morvantide::ui
