#pragma once

#include <QAbstractButton>
#include <optional>
#include <vector>

#include "app/kit/tool_screen_frame.h"
#include "app/screen_services.h"
#include "platform/command_runner.h"
#include "ui/system/privacy_panes.h"

class QLabel;

namespace morvantide::app {
class AdaptiveGridLayout;
}  // namespace morvantide::app

namespace morvantide::ui {

// One shortcut of the Privacy screen: the category's symbol and title on a card that is the face
// of the button, with the sign of a page that opens outside.
class PrivacyCell final : public QAbstractButton {
  Q_OBJECT

 public:
  explicit PrivacyCell(const privacy_panes::Category& category, QWidget* parent = nullptr);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// The Privacy screen: shortcuts into the desktop's privacy settings, in a grid of as many columns
// of at least 220 pixels as fit. Only a category whose page this desktop has is a shortcut, which
// opens the page; the others can never act here, so one note under the grid names them. A page
// that does not open is told in a note under them. The screen itself reads no privacy data.
// Which pages are there is looked up when the screen opens; until the answer comes no shortcut is
// shown.
class PrivacyView final : public app::ToolScreenFrame {
  Q_OBJECT

 public:
  static constexpr int minimumCellWidth = 220;
  static constexpr int cellSpacing = 16;

  explicit PrivacyView(const app::ScreenServices& services, QWidget* parent = nullptr);

  // Opens the page of the category at `index` (of privacy_panes::categories()), when it has one.
  void open(std::size_t index);

  // The cells' grid and its number of columns at a width.
  int columnsFor(int width) const;
  // The cells of the categories, in display order; shown once their page is found.
  std::vector<PrivacyCell*> cells() const { return cells_; }

 private:
  // Shows the shortcuts of the pages found, and names the categories without one.
  void showPages(std::vector<std::optional<privacy_panes::OpenCommands>> commands);

  const app::ScreenServices& services_;
  // The command of each category's page; empty until looked up.
  std::vector<std::optional<privacy_panes::OpenCommands>> commands_;
  std::vector<PrivacyCell*> cells_;
  app::AdaptiveGridLayout* grid_;
  QWidget* noPages_;
  QLabel* noPagesText_;
  QWidget* openFailure_;
  QLabel* openFailureText_;
};

}  // namespace morvantide::ui
