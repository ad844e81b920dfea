#pragma once

#include <QAbstractButton>
#include <optional>
#include <vector>

#include "app/kit/tool_screen_frame.h"
#include "app/screen_services.h"
#include "platform/command_runner.h"
#include "ui/system/privacy_panes.h"

namespace morvantide::app {
class AdaptiveGridLayout;
class StyledLabel;
class SymbolView;
}  // namespace morvantide::app

namespace morvantide::ui {

// One shortcut of the Privacy screen: the category's symbol and title on a card that is the face
// of the button, with the sign of a page that opens outside, or, where the desktop has no page
// for the category, the note that says so (the button is then disabled).
class PrivacyCell final : public QAbstractButton {
  Q_OBJECT

 public:
  explicit PrivacyCell(const privacy_panes::Category& category, QWidget* parent = nullptr);

  // Whether the desktop has a page for the category; until it is known the cell is disabled and
  // says nothing.
  void setAvailable(bool available);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  app::SymbolView* opensOutside_;
  app::StyledLabel* note_;
};

// The Privacy screen: nine shortcuts into the desktop's privacy settings, in a grid of as many
// columns of at least 220 pixels as fit. A cell opens its page where the desktop has one; the
// screen itself reads no privacy data. Whether each page is there is looked up when the screen
// opens.
class PrivacyView final : public app::ToolScreenFrame {
  Q_OBJECT

 public:
  static constexpr int minimumCellWidth = 220;
  static constexpr int cellSpacing = 16;

  explicit PrivacyView(const app::ScreenServices& services, QWidget* parent = nullptr);

  // Opens the page of the category at `index`, when it has one.
  void open(std::size_t index);

  // The cells' grid and its number of columns at a width.
  int columnsFor(int width) const;
  std::vector<PrivacyCell*> cells() const { return cells_; }

 private:
  const app::ScreenServices& services_;
  // The command of each category's page; empty until looked up.
  std::vector<std::optional<platform::CommandLine>> commands_;
  std::vector<PrivacyCell*> cells_;
  app::AdaptiveGridLayout* grid_;
};

}  // namespace morvantide::ui
