#pragma once

#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <optional>
#include <span>
#include <stop_token>
#include <vector>

#include "app/app_navigator.h"
#include "app/job_runner.h"
#include "app/screen_row.h"
#include "app/screen_services.h"

class QListWidget;
class QScrollArea;
class QToolButton;

namespace morvantide::app {

// The application's window: a sidebar of the sections in their six groups under the brand
// header, which holds the way back to the Dashboard while another section is shown, and a detail
// pane that shows the screen of the selected section; no toolbar, and no menu. The window's own
// navigator is the one source of what is shown; a screen is built afresh whenever the shown
// section changes, and the one it replaces is destroyed.
class MainWindow final : public QMainWindow {
  Q_OBJECT

 public:
  // The smallest size the window asks for: the sidebar at its widest beside the widest screen's
  // content. A screen whose available area is smaller holds the window smaller (windowRoom);
  // a screen taller or wider than the window then scrolls.
  static constexpr int smallestWidth = 1100;
  static constexpr int smallestHeight = 700;

  // Work the window runs off the GUI thread, from its first show; each is asked to stop when
  // the window goes.
  struct Tasks {
    // Runs once.
    std::function<void(std::stop_token)> launch;
    // Runs for as long as the window exists.
    std::vector<std::function<void(std::stop_token)>> whileOpen;
  };

  // `screens` names the builder of each section's screen and must outlive the window.
  MainWindow(const ScreenServices& services, std::span<const ScreenRow> screens, Tasks tasks,
             QWidget* parent = nullptr);
  ~MainWindow() override;

  AppNavigator& navigator() { return navigator_; }
  // The section whose screen is shown: the selection, or the Dashboard while there is none.
  SidebarSection shownSection() const { return shown_; }
  QWidget* currentScreen() const { return screen_; }

 signals:
  // The user closed the window.
  void closed();
  // The window's first frame has been painted and handed to the display; once per window.
  void firstFramePainted();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void buildSidebar(QWidget* sidebar);
  void followSelection(std::optional<SidebarSection> selection);
  void showScreen(SidebarSection section);
  void highlight(std::optional<SidebarSection> selection);
  void onListSelectionChanged();
  void refreshSymbols();
  void applyTint();

  const ScreenServices& services_;
  std::span<const ScreenRow> screens_;
  Tasks tasks_;
  AppNavigator navigator_;
  SidebarSection shown_ = SidebarSection::dashboard;
  QPointer<QWidget> screen_;
  QScrollArea* screenScroll_ = nullptr;
  QListWidget* sectionList_ = nullptr;
  QToolButton* backButton_ = nullptr;
  bool syncingList_ = false;
  bool started_ = false;
  std::vector<JobHandle> jobs_;
};

}  // namespace morvantide::app
