#pragma once

#include <QString>

#include <optional>

#include "app/job_runner.h"
#include "app/kit/tool_screen_frame.h"
#include "app/screen_services.h"
#include "services/health/security_status_reader.h"

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace morvantide::app {
class BusyView;
}

namespace morvantide::ui {

// The Security screen: whether app verification, disk encryption and the firewall are on, off or
// unknown, read when the screen opens and on "Refresh", with a warning only when disk encryption
// was read and is off.
class SecurityView final : public app::ToolScreenFrame {
  Q_OBJECT

 public:
  static constexpr int busyHeight = 120;

  // Reads the status at once.
  explicit SecurityView(const app::ScreenServices& services, QWidget* parent = nullptr);
  ~SecurityView() override;

  // Reads again; does nothing while a reading runs.
  void load();

  bool isLoading() const { return loading_; }
  const std::optional<services::SecurityStatusReader::Status>& status() const { return status_; }

 private:
  void showState();
  void showRows();

  const app::ScreenServices& services_;
  std::optional<services::SecurityStatusReader::Status> status_;
  bool loading_ = false;
  // What the last reading failed with; none when it was read.
  std::optional<QString> failure_;
  app::JobHandle loadJob_;

  QPushButton* refreshButton_;
  app::BusyView* busy_;
  QWidget* statusCard_;
  QVBoxLayout* rows_;
  QWidget* warning_;
  QWidget* failureNote_;
  QLabel* failureText_;
};

}  // namespace morvantide::ui
