#pragma once

#include <QLayout>
#include <QList>
#include <QWidget>

#include <optional>
#include <string_view>

#include "app/kit/themed_color.h"

namespace morvantide::app {

class StatCardView;

// Rows of equal columns, as many columns as fit at least `minimumColumnWidth` wide with
// `spacing` between columns and between rows (always at least one). Each item takes its
// column's width; a row is as tall as its tallest item at that width, and the others fill it
// where they can grow and are centred in it where they cannot. The rows reflow whenever the
// width changes.
class AdaptiveGridLayout final : public QLayout {
 public:
  AdaptiveGridLayout(int minimumColumnWidth, int spacing, QWidget* parent = nullptr);
  ~AdaptiveGridLayout() override;

  // The number of columns at a width of the layout's contents.
  int columnsFor(int width) const;

  void addItem(QLayoutItem* item) override;
  int count() const override { return static_cast<int>(items_.size()); }
  QLayoutItem* itemAt(int index) const override;
  QLayoutItem* takeAt(int index) override;
  Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize minimumSize() const override;
  QSize sizeHint() const override;
  void setGeometry(const QRect& rect) override;

 private:
  // Places the items in `rect` (when `apply`) and returns the height they take.
  int arrange(const QRect& rect, bool apply) const;

  int minimumColumnWidth_;
  int spacing_;
  QList<QLayoutItem*> items_;
};

// The stat cards of a screen in an adaptive grid: columns at least 200 pixels wide (or as the
// screen asks), 16 pixels between columns and between rows, the cards of a row equally tall.
class StatCardGrid final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int minimumColumnWidth = 200;
  static constexpr int spacing = 16;

  explicit StatCardGrid(QWidget* parent = nullptr) : StatCardGrid(minimumColumnWidth, parent) {}
  StatCardGrid(int minimumColumnWidth, QWidget* parent);

  // Adds a card at the end; a figure that is absent adds none, and none is returned.
  StatCardView* addCard(const QString& title, const std::optional<QString>& value,
                        const std::optional<QString>& subtitle, std::string_view systemImage,
                        ThemedColor tint = ThemedColor::accent());
  // Removes and destroys every card (before the cards of a new reading are added).
  void clear();
  QList<StatCardView*> cards() const;
  // The number of columns at the grid's current width.
  int columnCount() const;

 private:
  AdaptiveGridLayout* grid_;
};

}  // namespace morvantide::app
