#pragma once

#include <cstdint>
#include <optional>

#include "app/kit/tool_screen_frame.h"
#include "app/screen_services.h"
#include "services/health/system_info_reader.h"

class QCheckBox;
class QVBoxLayout;

namespace morvantide::app {
class BusyView;
}

namespace morvantide::ui {

// The System Information screen: the model, processor, system version, memory, host name and
// time since start-up, and the serial number only while the user's "showSerialNumber" setting
// is on. It reads once when opened and again at each change of the setting; only the newest
// reading is shown, and the serial number's row goes as soon as the setting is turned off.
class SystemInfoView final : public app::ToolScreenFrame {
  Q_OBJECT

 public:
  static constexpr int busyHeight = 200;
  static constexpr int labelWidth = 140;

  // Reads at once, with the serial number when the setting is on.
  explicit SystemInfoView(const app::ScreenServices& services, QWidget* parent = nullptr);

  // Reads again with the setting as it is now.
  void load();
  // Stores the setting and reads again.
  void setShowSerial(bool show);
  bool showSerial() const;

  const std::optional<services::SystemInfoReader::Info>& info() const { return info_; }

 private:
  void showInfo();

  const app::ScreenServices& services_;
  std::optional<services::SystemInfoReader::Info> info_;
  // Tells the newest reading from those it replaced, which may end after it.
  std::uint64_t loadNumber_ = 0;

  app::BusyView* busy_;
  QWidget* card_;
  QVBoxLayout* rows_;
  QCheckBox* serialToggle_;
  QWidget* note_;
};

}  // namespace morvantide::ui
