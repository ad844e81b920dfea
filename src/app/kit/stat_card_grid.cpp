/*
 * Lays out items in rows of equal columns whose count follows the width, and holds stat cards in
 * such a layout. One function, arrange, does the sums: heightForWidth and sizeHint call it only to
 * measure, and setGeometry calls it to place the items in the contents rectangle. Hidden (empty)
 * items are left out and take no cell. StatCardGrid owns the layout, adds a card only when its
 * value is present, and finds its cards again by walking the layout's items.
 */
#include "app/kit/stat_card_grid.h"

#include <QWidget>

#include <algorithm>

#include "app/kit/stat_card_view.h"

namespace morvantide::app {
namespace {

int heightAt(QLayoutItem* item, int width) {
  return item->hasHeightForWidth() ? item->heightForWidth(width) : item->sizeHint().height();
}

}  // namespace

AdaptiveGridLayout::AdaptiveGridLayout(int minimumColumnWidth, int spacing, QWidget* parent)
    : QLayout(parent), minimumColumnWidth_(minimumColumnWidth), spacing_(spacing) {
  setContentsMargins(0, 0, 0, 0);
}

// The layout owns its items, so each one taken out is deleted here.
AdaptiveGridLayout::~AdaptiveGridLayout() {
  while (auto* item = takeAt(0)) delete item;
}

int AdaptiveGridLayout::columnsFor(int width) const {
  // Each column after the first costs its width plus one spacing, so the width gets one spacing
  // added. With 200 and 16, a width of 632 gives 648 / 216 = 3 columns, 631 gives 2, and anything
  // narrower than 200 gives 1.
  return std::max(1, (width + spacing_) / (minimumColumnWidth_ + spacing_));
}

void AdaptiveGridLayout::addItem(QLayoutItem* item) { items_.append(item); }

QLayoutItem* AdaptiveGridLayout::itemAt(int index) const {
  return index >= 0 && index < items_.size() ? items_.at(index) : nullptr;
}

QLayoutItem* AdaptiveGridLayout::takeAt(int index) {
  return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
}

int AdaptiveGridLayout::heightForWidth(int width) const {
  const auto margins = contentsMargins();
  // The rectangle's height of zero is never read; only its width decides the columns and the row
  // heights.
  return arrange(QRect(0, 0, width - margins.left() - margins.right(), 0), false) + margins.top() + margins.bottom();
}

QSize AdaptiveGridLayout::minimumSize() const {
  // One column wide and one item tall: the height that the width really gives comes from
  // heightForWidth, and a larger minimum would make a scroll area scroll for nothing.
  const auto margins = contentsMargins();
  int tallest = 0;
  for (auto* item : items_) {
    if (!item->isEmpty()) tallest = std::max(tallest, heightAt(item, minimumColumnWidth_));
  }
  return {minimumColumnWidth_ + margins.left() + margins.right(), tallest + margins.top() + margins.bottom()};
}

QSize AdaptiveGridLayout::sizeHint() const {
  // Three columns: what a screen of the window's smallest width shows.
  const auto margins = contentsMargins();
  const int width = 3 * minimumColumnWidth_ + 2 * spacing_ + margins.left() + margins.right();
  return {width, heightForWidth(width)};
}

void AdaptiveGridLayout::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  // contentsRect is the rectangle less the margins, the same width that heightForWidth measured.
  arrange(contentsRect(), true);
}

int AdaptiveGridLayout::arrange(const QRect& rect, bool apply) const {
  QList<QLayoutItem*> shown;
  for (auto* item : items_) {
    if (!item->isEmpty()) shown.append(item);
  }
  if (shown.isEmpty()) return 0;
  const int columns = columnsFor(rect.width());
  // The remainder of the division is left unused at the trailing edge: 700 across 3 columns with
  // 16 spacing gives (700 - 32) / 3 = 222.
  const int columnWidth = std::max(1, (rect.width() - (columns - 1) * spacing_) / columns);
  int y = rect.y();
  for (qsizetype first = 0; first < shown.size(); first += columns) {
    const qsizetype end = std::min(shown.size(), first + columns);
    int rowHeight = 0;
    for (qsizetype i = first; i < end; ++i) rowHeight = std::max(rowHeight, heightAt(shown[i], columnWidth));
    if (apply) {
      for (qsizetype i = first; i < end; ++i) {
        // A card that can grow fills its row; one that cannot is centred in it.
        const int height = std::min(rowHeight, std::max(heightAt(shown[i], columnWidth),
                                                        shown[i]->maximumSize().height()));
        const int x = rect.x() + static_cast<int>(i - first) * (columnWidth + spacing_);
        shown[i]->setGeometry(QRect(x, y + (rowHeight - height) / 2, columnWidth, height));
      }
    }
    y += rowHeight + spacing_;
  }
  // The spacing added after the last row is taken back off: rows of 100 and 120 leave y at 252
  // past the top, and 236 is returned.
  return y - spacing_ - rect.y();
}

StatCardGrid::StatCardGrid(int minimumColumnWidth, QWidget* parent)
    : QWidget(parent), grid_(new AdaptiveGridLayout(minimumColumnWidth, spacing, this)) {
  setObjectName(QStringLiteral("statCardGrid"));
  QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  // Height for width makes the parent ask heightForWidth, so the grid grows taller as its columns
  // reflow.
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

StatCardView* StatCardGrid::addCard(const QString& title, const std::optional<QString>& value,
                                    const std::optional<QString>& subtitle, std::string_view systemImage,
                                    ThemedColor tint) {
  if (!value) return nullptr;
  auto* card = new StatCardView(title, *value, subtitle, systemImage, std::move(tint), this);
  // The cards of a row are equally tall.
  card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  grid_->addWidget(card);
  return card;
}

void StatCardGrid::clear() {
  // The list is gathered first, so deleting cards does not change the layout that is being walked.
  for (auto* card : cards()) delete card;
}

QList<StatCardView*> StatCardGrid::cards() const {
  QList<StatCardView*> result;
  for (int i = 0; i < grid_->count(); ++i) {
    // Items that are not stat cards, or have no widget at all, are passed over.
    if (auto* card = qobject_cast<StatCardView*>(grid_->itemAt(i)->widget())) result.append(card);
  }
  return result;
}

int StatCardGrid::columnCount() const { return grid_->columnsFor(grid_->contentsRect().width()); }

}  // namespace morvantide::app
