#include "ui/storage/lazy_row_list.h"

#include <QAbstractItemModel>
#include <QElapsedTimer>
#include <QScrollBar>

#include <algorithm>
#include <vector>

#include "app/kit/accessible_role.h"

namespace morvantide::ui {

LazyRowList::LazyRowList(QAbstractItemModel& model, RowMaker& maker, QWidget* parent)
    : QAbstractScrollArea(parent), model_(model), maker_(maker) {
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The window's background shows through, as in the screen's header and footer.
  viewport()->setAutoFillBackground(false);
  // Its rows are widgets of their own: without the role a screen reader would find no list in them.
  app::setAccessibleRole(this, QAccessible::List);
  verticalScrollBar()->setSingleStep(24);
  connect(&model_, &QAbstractItemModel::modelReset, this, &LazyRowList::recount);
  connect(&model_, &QAbstractItemModel::layoutChanged, this, &LazyRowList::recount);
  connect(&model_, &QAbstractItemModel::rowsInserted, this, &LazyRowList::recount);
  connect(&model_, &QAbstractItemModel::rowsRemoved, this, &LazyRowList::recount);
  connect(&model_, &QAbstractItemModel::rowsMoved, this, &LazyRowList::recount);
  connect(&model_, &QAbstractItemModel::dataChanged, this,
          [this](const QModelIndex& first, const QModelIndex& last) { refreshRows(first.row(), last.row()); });
  recount();
}

QWidget* LazyRowList::rowWidget(int row) const {
  const auto found = made_.find(row);
  return found == made_.end() ? nullptr : found->second.data();
}

void LazyRowList::recount() {
  // A row's widget may be the one whose signal changed the model: it goes once that is over.
  for (auto& [row, widget] : made_) {
    if (widget == nullptr) continue;
    widget->hide();
    widget->setParent(nullptr);
    widget->deleteLater();
  }
  made_.clear();
  const int rows = model_.rowCount();
  tops_.assign(static_cast<std::size_t>(rows) + 1, topPadding);
  for (int row = 0; row < rows; ++row) tops_[row + 1] = tops_[row] + maker_.rowHeight(row);
  layoutRows();
}

void LazyRowList::refreshRows(int first, int last) {
  for (auto it = made_.lower_bound(first); it != made_.end() && it->first <= last; ++it) {
    if (it->second != nullptr) maker_.refreshRow(it->second, it->first);
  }
}

int LazyRowList::rowAt(int y) const {
  // The last row whose top is at or above y.
  const auto after = std::upper_bound(tops_.begin(), tops_.end() - 1, y);
  return std::max(0, static_cast<int>(after - tops_.begin()) - 1);
}

void LazyRowList::layoutRows() {
  const int viewHeight = viewport()->height();
  auto* bar = verticalScrollBar();
  bar->setPageStep(viewHeight);
  bar->setRange(0, std::max(0, tops_.back() + padding - viewHeight));
  const int rows = static_cast<int>(tops_.size()) - 1;
  const int top = bar->value();
  int first = 0;
  int last = -1;
  if (rows > 0) {
    first = std::max(0, rowAt(top) - rowsBeyondView);
    last = std::min(rows - 1, rowAt(top + viewHeight) + rowsBeyondView);
  }
  for (auto it = made_.begin(); it != made_.end();) {
    if (it->first >= first && it->first <= last && it->second != nullptr) {
      ++it;
      continue;
    }
    if (it->second != nullptr) {
      it->second->hide();
      it->second->setParent(nullptr);
      it->second->deleteLater();
    }
    it = made_.erase(it);
  }
  const int width = viewport()->width() - 2 * padding;
  const auto place = [&](QWidget* widget, int row) {
    widget->setGeometry(padding, tops_[row] - top, width, tops_[row + 1] - tops_[row]);
    widget->show();
  };
  for (const auto& [row, widget] : made_) place(widget, row);

  // The rows in view first, then those beyond its lower edge and its upper one.
  std::vector<int> missing;
  if (rows > 0) {
    const int shownFirst = std::max(first, rowAt(top));
    const int shownLast = std::min(last, rowAt(top + viewHeight));
    for (int row = shownFirst; row <= shownLast; ++row) missing.push_back(row);
    for (int row = shownLast + 1; row <= last; ++row) missing.push_back(row);
    for (int row = shownFirst - 1; row >= first; --row) missing.push_back(row);
    std::erase_if(missing, [this](int row) { return made_.contains(row); });
  }
  // One slice a round: while one is asked for, what is missing waits for it.
  if (missing.empty() || slicePending_) return;
  QElapsedTimer slice;
  slice.start();
  std::size_t made = 0;
  for (; made < missing.size(); ++made) {
    if (made > 0 && slice.nsecsElapsed() >= std::chrono::nanoseconds(sliceTime).count()) break;
    const int row = missing[made];
    auto* widget = maker_.makeRow(row);
    widget->setParent(viewport());
    made_[row] = widget;
    place(widget, row);
  }
  // The next round makes what this slice left, and until then nothing more is made.
  if (made > 0) {
    slicePending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
          slicePending_ = false;
          layoutRows();
        },
        Qt::QueuedConnection);
  }
}

void LazyRowList::scrollToRow(int row) {
  if (row < 0 || row + 1 >= static_cast<int>(tops_.size())) return;
  auto* bar = verticalScrollBar();
  if (tops_[row] - topPadding < bar->value()) {
    bar->setValue(tops_[row] - topPadding);
  } else if (tops_[row + 1] > bar->value() + viewport()->height()) {
    bar->setValue(tops_[row + 1] - viewport()->height());
  }
}

void LazyRowList::scrollContentsBy(int, int) { layoutRows(); }

void LazyRowList::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  layoutRows();
}

}  // namespace morvantide::ui
