#pragma once

#include <QAbstractScrollArea>
#include <QPointer>

#include <chrono>
#include <map>
#include <vector>

class QAbstractItemModel;

namespace morvantide::ui {

// What a LazyRowList asks of its screen about the rows of the model.
class RowMaker {
 public:
  virtual ~RowMaker() = default;
  // The height of row `row`. Asked of every row whenever the model's rows change, so it must be
  // quick, and it must not depend on the list's width.
  virtual int rowHeight(int row) const = 0;
  // A new widget that shows row `row`; the list owns it and deletes it once the row leaves the view.
  virtual QWidget* makeRow(int row) = 0;
  // Brings the widget of row `row` in line with the model after the row's data changed.
  virtual void refreshRow(QWidget* widget, int row) = 0;
};

// The plain list of the storage screens for lists of any length: the rows of a model one under
// another, scrolling vertically on the window's background, as RowList shows them; but a row's
// widget is made only while the row is in view (or a few rows from its edges), and deleted once
// it has scrolled away, so the list costs the same with a hundred thousand rows as with fifty.
// Widgets are made in slices of about sliceTime, one slice a round of the event loop, the rows in
// view first: a list that fills at once, or a jump to another part of it, never holds up the
// window, and a row not made yet shows as blank for a round or two. Row heights come from the
// RowMaker; each row is as wide as the view.
class LazyRowList final : public QAbstractScrollArea {
  Q_OBJECT

 public:
  static constexpr int padding = 16;
  static constexpr int topPadding = 8;
  // Rows made beyond each edge of the view, so that a small scroll finds them ready.
  static constexpr int rowsBeyondView = 4;
  // How long one slice of row widgets takes at most, but for its first row.
  static constexpr std::chrono::milliseconds sliceTime{3};

  // `model` and `maker` must outlive the list.
  LazyRowList(QAbstractItemModel& model, RowMaker& maker, QWidget* parent = nullptr);

  // The number of row widgets that exist now.
  int madeRowCount() const { return static_cast<int>(made_.size()); }
  // Whether a slice of rows was made in this round of the event loop; the rows in view, or near
  // it, that are still missing are made in the next.
  bool isFilling() const { return slicePending_; }
  // The widget of `row`; none while the row is out of view.
  QWidget* rowWidget(int row) const;
  // Scrolls so that `row` is in view.
  void scrollToRow(int row);

 protected:
  void scrollContentsBy(int dx, int dy) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // The model's rows changed: every height is asked afresh and every widget made again.
  void recount();
  void refreshRows(int first, int last);
  // Drops the rows gone out of view, puts the others where they belong, and makes those missing
  // in view, or near it, for as long as a slice lasts; the rest in the next round.
  void layoutRows();
  // The row at `y` pixels from the top of the list (the first or last beyond either end).
  int rowAt(int y) const;

  QAbstractItemModel& model_;
  RowMaker& maker_;
  // Where each row starts from the top of the list, and where the last one ends.
  std::vector<int> tops_;
  std::map<int, QPointer<QWidget>> made_;
  // A slice was made in this round; the next is asked to make what it left.
  bool slicePending_ = false;
};

}  // namespace morvantide::ui
