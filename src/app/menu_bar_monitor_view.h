#pragma once

#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

#include "app/app_scan_state.h"
#include "app/system_health_monitor.h"

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace morvantide::app {

class StyledLabel;

// The tray's panel, 240 pixels wide: the product name with a badge for the reclaimable junk, the
// live CPU, memory, storage and (with a battery) battery percentages, the smart scan and the
// quick clean with their busy titles, the outcome of the last quick clean, and "Check for
// Updates…", "Open Morvantide" and "Quit". Every figure comes from the health monitor and the
// shared scan state; every action is one call into them or into the given actions. The panel
// keeps only the outcome text and its one confirmation; the tray keeps one panel for the run.
class MenuBarMonitorView final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int panelWidth = 240;
  static constexpr int padding = 14;
  static constexpr int spacing = 10;

  // What the panel's last three buttons do.
  struct Actions {
    std::function<void()> checkForUpdates;
    std::function<void()> openMainWindow;
    std::function<void()> quit;
  };

  MenuBarMonitorView(SystemHealthMonitor& monitor, AppScanState& scanState, Actions actions,
                     QWidget* parent = nullptr);

  // What the panel does each time it comes on screen: the health figures are read, the junk
  // figure's refresh loop starts anew (the one running ends), and the junk figure is refreshed.
  void appear();
  // "Run Smart Scan": starts the shared smart scan; the panel shows only its busy state.
  void runSmartScan();
  // "Quick Clean Junk": asks to confirm, over `over` (none: in a window of its own). While a
  // confirmation is open it is brought forward instead: there is one at a time. Confirming
  // starts the quick clean at once, unless a clean runs by then (the confirm button is disabled
  // while one does), so one confirmation sends the junk once.
  void requestQuickClean(QWidget* over);
  void checkForUpdates();
  void openMainWindow();
  void quit();

  // The outcome of the last quick clean started here; none before the first has finished.
  const std::optional<QString>& quickCleanMessage() const { return quickCleanMessage_; }
  // The open confirmation; none while none is open.
  QMessageBox* quickCleanConfirmation() const { return confirmation_; }

 signals:
  void quickCleanMessageChanged();
  // A confirmation is about to open.
  void quickCleanConfirmationOpened();

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void showMetrics();
  void showJunk();
  void showBusyStates();
  void confirmQuickClean();

  SystemHealthMonitor& monitor_;
  AppScanState& scanState_;
  Actions actions_;
  std::optional<QString> quickCleanMessage_;
  QPointer<QMessageBox> confirmation_;
  QLabel* badge_;
  QVBoxLayout* metrics_;
  QPushButton* smartScanButton_;
  QPushButton* quickCleanButton_;
  StyledLabel* outcome_;
};

}  // namespace morvantide::app
