#pragma once

#include <QScrollArea>

#include <string_view>

#include "app/kit/themed_color.h"

class QHBoxLayout;
class QVBoxLayout;

namespace morvantide::app {

class StyledLabel;

// The frame of the tool screens: a vertical scroll area holding a leading-aligned column
// (spacing 20, padding 28) whose first row is the header: the screen's symbol in its colour on a
// tile of that colour, the title over the description, then a flexible space and the screen's
// controls. The screen adds its content below the header.
class ToolScreenFrame : public QScrollArea {
  Q_OBJECT

 public:
  static constexpr int padding = 28;
  static constexpr int spacing = 20;

  ToolScreenFrame(std::string_view symbol, ThemedColor colour, const QString& title, const QString& description,
                  QWidget* parent = nullptr);

  // Adds a widget at the end of the column, under the header and what was added before it; with
  // no alignment it takes the column's full width.
  void addContent(QWidget* widget, int stretch = 0, Qt::Alignment alignment = {});
  // The column's content below the header, for layouts of the screen's own.
  QVBoxLayout* content() const { return content_; }
  // The trailing end of the header row, after the flexible space: the screen's controls.
  QHBoxLayout* controls() const { return controls_; }
  // The widget inside the scroll area that holds the column.
  QWidget* body() const { return widget(); }
  StyledLabel* title() const { return title_; }
  StyledLabel* description() const { return description_; }

 private:
  QVBoxLayout* content_;
  QHBoxLayout* controls_;
  StyledLabel* title_;
  StyledLabel* description_;
};

// The symbol of a screen on its tile: `symbolSize` pixels in the colour, centred on a square of
// `tileSize` with rounded corners, filled with the colour at opacity 0.12.
class SymbolTile final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int tileSize = 56;
  static constexpr int symbolSize = 34;
  static constexpr qreal cornerRadius = 14;

  SymbolTile(std::string_view symbol, ThemedColor colour, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::string symbol_;
  ThemedColor colour_;
};

}  // namespace morvantide::app
