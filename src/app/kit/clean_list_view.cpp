/*
 * Builds the scroll area of category cards and keeps it in step with the ticks. setItems stores
 * the items and their row names, then rebuild throws the whole body away and builds one card per
 * group through makeCard and makeRow, refilling cards_ and toggles_ as it goes. A tick travels
 * from the box's toggled signal to setSelected, which writes items_ and emits selectionChanged. A
 * header click goes to toggleCategory, which flips collapsed_, and showCollapsed then shows or
 * hides the card's rows. collapsed_ and names_ outlive rebuilds.
 */
#include "app/kit/clean_list_view.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

#include "app/kit/accessible_role.h"
#include "app/kit/elided_label.h"
#include "app/kit/glass_card.h"
#include "app/kit/list_screen_frame.h"
#include "app/kit/platform_terms.h"
#include "app/kit/styled_label.h"
#include "app/kit/symbol_badge.h"
#include "app/kit/symbol_view.h"
#include "app/kit/text_formats.h"
#include "app/kit/vesk_palette.h"
#include "core/byte_count_format.h"
#include "engine/common/item_names.h"

namespace morvantide::app {
namespace {

using engine::CleanableItem;
using engine::CleanCategory;

// Pixel sizes of the header badge and its symbol. kChevronSize also sizes the warning triangle.
constexpr int kBadgeSize = 28;
constexpr int kBadgeSymbolSize = 16;
constexpr int kChevronSize = 12;

// The lambda reads the application palette each time it is called, so the colour follows a palette
// change.
ThemedColor foregroundColour(Foreground level) {
  return ThemedColor(
      std::function<QColor()>([level] { return Typography::foreground(level, QGuiApplication::palette()); }));
}

// Plain text, so a name or path that contains markup characters is shown as written.
StyledLabel* plainLabel(const QString& text, TextStyle style, Foreground level, QWidget* parent = nullptr) {
  auto* label = new StyledLabel(text, style, level, parent);
  label->setTextFormat(Qt::PlainText);
  return label;
}

// The header of a card: the whole row is one button that opens or closes the card.
class CategoryHeader final : public QAbstractButton {
 public:
  explicit CategoryHeader(QWidget* parent = nullptr) : QAbstractButton(parent) {
    setObjectName(QStringLiteral("categoryHeader"));
    setCursor(Qt::PointingHandCursor);
    // Focus comes by Tab only, so clicking a header to open or close its card does not give it
    // focus.
    setFocusPolicy(Qt::TabFocus);
  }
  // The header's size is its layout's. Without a layout it reports an invalid size, which a layout
  // treats as no preference.
  QSize sizeHint() const override { return layout() != nullptr ? layout()->sizeHint() : QSize(); }
  QSize minimumSizeHint() const override { return layout() != nullptr ? layout()->minimumSize() : QSize(); }

 protected:
  // Its parts draw themselves.
  void paintEvent(QPaintEvent*) override {}
};

// One item's row. A click anywhere on it but its buttons ticks or unticks it, as a click on the
// label of a tick box does. A screen reader reads it as a row of the list, under its item's name,
// and then its size and path.
class ItemRow final : public QWidget {
 public:
  ItemRow(QCheckBox* toggle, const QString& name, const QString& size, const QString& path) : toggle_(toggle) {
    setObjectName(QStringLiteral("itemRow"));
    setAccessibleRow(this, name, {size, path});
  }

 protected:
  // The press is accepted so that the matching release is delivered to this row and not to its
  // parent.
  void mousePressEvent(QMouseEvent* event) override { event->accept(); }
  void mouseReleaseEvent(QMouseEvent* event) override {
    // Only a left-button release inside the row counts, so a press dragged off the row does
    // nothing. click() goes through the box, and its toggled signal does the rest.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) toggle_->click();
  }

 private:
  QCheckBox* toggle_;
};

}  // namespace

CleanListView::CleanListView(WhyIsThisHereButton::Explain explain, QWidget* parent)
    : QScrollArea(parent), explain_(std::move(explain)) {
  setObjectName(QStringLiteral("cleanList"));
  setFrameShape(QFrame::NoFrame);
  setWidgetResizable(true);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The window's background shows through, as around the cards of every screen.
  viewport()->setAutoFillBackground(false);
  // Its cards are panels of widgets: without the role a screen reader would find no list in them.
  setAccessibleRole(this, QAccessible::List);
  // With no items yet, this still gives the scroll area a body holding only the stretch.
  rebuild();
}

void CleanListView::setItems(std::vector<CleanableItem> items, std::vector<std::string> names) {
  items_ = std::move(items);
  // A names list of the wrong length is ignored, as if none were given.
  const bool named = names.size() == items_.size();
  const bool shown = std::all_of(items_.begin(), items_.end(), [this](const CleanableItem& item) {
    return names_.contains(item.id);
  });
  // Three cases. Names given one per item are taken. Otherwise, if every item already has a name
  // (as after a move took some rows away), names_ is kept as it is, stale ids included. Otherwise
  // names are made from the paths. An empty list of items counts as already named.
  if (!named && !shown) names = engine::distinctItemNames(engine::pathsOf(items_));
  if (named || !shown) {
    names_.clear();
    // names_ is cleared first so that ids no longer listed lose their names.
    for (std::size_t i = 0; i < items_.size(); ++i) names_.emplace(items_[i].id, toQString(names[i]));
  }
  rebuild();
}

// Only the first item with this id changes. An unknown id or an unchanged tick returns without a
// signal. That ends the round trip through the box: setChecked fires toggled, which calls back
// here, finds the tick already set and returns, so selectionChanged is emitted once.
void CleanListView::setSelected(const Uuid& id, bool selected) {
  for (auto& item : items_) {
    if (item.id != id) continue;
    if (item.isSelected == selected) return;
    item.isSelected = selected;
    if (const auto toggle = toggles_.find(id); toggle != toggles_.end() && toggle->second->isChecked() != selected) {
      // The box tells of its change through its own signal, which lands back here.
      toggle->second->setChecked(selected);
    }
    emit selectionChanged();
    return;
  }
}

void CleanListView::toggleCategory(CleanCategory category) {
  // erase returns zero when the category was open, and it is then closed instead.
  if (!collapsed_.erase(category)) collapsed_.insert(category);
  showCollapsed(category);
}

void CleanListView::showCollapsed(CleanCategory category) {
  const auto card = cards_.find(category);
  // A category without a card is only recorded in collapsed_. It shows closed once it has a card.
  if (card == cards_.end()) return;
  const bool collapsed = collapsed_.contains(category);
  card->second.rows->setVisible(!collapsed);
  card->second.closedChevron->setVisible(collapsed);
  card->second.openChevron->setVisible(!collapsed);
}

void CleanListView::rebuild() {
  // cards_ and toggles_ point into the body about to be deleted, so they are emptied first.
  cards_.clear();
  toggles_.clear();
  // Deleting the old body with everything in it at once is quicker than taking rows out one by one.
  delete takeWidget();
  body_ = new QWidget;
  body_->setObjectName(QStringLiteral("cleanListBody"));
  column_ = new QVBoxLayout(body_);
  column_->setContentsMargins(padding, padding, padding, padding);
  column_->setSpacing(cardSpacing);
  // Groups come in order of total, largest first, so the first card has the largest total.
  for (const auto& group : groupedItems(items_)) column_->addWidget(makeCard(group));
  // Cards keep to the top when the list is shorter than the view.
  column_->addStretch(1);
  setWidget(body_);
  // Set after setWidget, which turns it on.
  body_->setAutoFillBackground(false);
}

QWidget* CleanListView::makeCard(const CleanItemGroup& group) {
  const auto category = group.category;
  const ThemedColor tint(engine::tint(category));
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  // The category's name as this desktop's places call it ("Build Caches" where a Mac has Xcode's).
  const QString shownName = toQString(adaptToPlatform(engine::rawValue(category)));
  auto* header = new CategoryHeader;
  header->setAccessibleName(shownName);
  auto* headerRow = new QHBoxLayout(header);
  headerRow->setContentsMargins(0, 0, 0, 0);
  headerRow->addWidget(new SymbolBadge(engine::systemImage(category), tint, kBadgeSize, kBadgeSymbolSize));
  auto* name = plainLabel(shownName, TextStyle::body, Foreground::primary);
  name->setObjectName(QStringLiteral("categoryName"));
  name->setWeight(QFont::DemiBold);
  headerRow->addWidget(name);
  // The count covers every item in the group, ticked or not.
  auto* count = plainLabel(QStringLiteral("(%1)").arg(group.items.size()), TextStyle::body, Foreground::secondary);
  count->setObjectName(QStringLiteral("categoryCount"));
  headerRow->addWidget(count);
  headerRow->addStretch(1);
  auto* total = plainLabel(toQString(formatByteCount(group.totalBytes)), TextStyle::body, Foreground::secondary);
  total->setObjectName(QStringLiteral("categoryTotal"));
  headerRow->addWidget(total);
  Card card;
  card.closedChevron = new SymbolView("chevron.right", foregroundColour(Foreground::tertiary), kChevronSize);
  card.openChevron = new SymbolView("chevron.down", foregroundColour(Foreground::tertiary), kChevronSize);
  // Both chevrons are added, and showCollapsed hides one of them.
  headerRow->addWidget(card.closedChevron, 0, Qt::AlignVCenter);
  headerRow->addWidget(card.openChevron, 0, Qt::AlignVCenter);
  // Every part lets the mouse through, so a click on any part lands on the header button. This
  // covers only parts added before this line.
  for (auto* part : header->findChildren<QWidget*>()) part->setAttribute(Qt::WA_TransparentForMouseEvents);
  // The category is captured by value, so the lambda keeps nothing of the group, which is a
  // temporary in rebuild.
  connect(header, &QAbstractButton::clicked, this, [this, category] { toggleCategory(category); });
  column->addWidget(header);

  if (const auto warning = engine::rebuildWarning(category)) {
    auto* line = new QWidget;
    line->setObjectName(QStringLiteral("categoryWarning"));
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 8, 0, 0);
    row->setSpacing(6);
    row->addWidget(new SymbolView("exclamationmark.triangle.fill", VeskPalette::amber, kChevronSize), 0, Qt::AlignTop);
    auto* text = plainLabel(toQString(adaptToPlatform(*warning)), TextStyle::caption, Foreground::secondary);
    text->setObjectName(QStringLiteral("categoryWarningText"));
    text->setWordWrap(true);
    row->addWidget(text, 1);
    column->addWidget(line);
  }

  card.rows = new QWidget;
  card.rows->setObjectName(QStringLiteral("categoryRows"));
  auto* rows = new QVBoxLayout(card.rows);
  rows->setContentsMargins(0, 10, 0, 0);
  rows->setSpacing(rowSpacing);
  auto* divider = makeDivider();
  rows->addWidget(divider);
  // This puts 10 pixels between the divider and the first row: the layout's rowSpacing plus 10 -
  // rowSpacing, which is 2 at a spacing of 8.
  rows->addSpacing(10 - rowSpacing);
  QVBoxLayout* block = nullptr;
  int inBlock = 0;
  for (const auto& item : group.items) {
    // A new block starts at the first item and after every blockSize rows: 130 items make blocks
    // of 64, 64 and 2.
    if (block == nullptr || inBlock == blockSize) {
      auto* blockWidget = new QWidget;
      block = new QVBoxLayout(blockWidget);
      block->setContentsMargins(0, 0, 0, 0);
      block->setSpacing(rowSpacing);
      rows->addWidget(blockWidget);
      inBlock = 0;
    }
    // operator[] adds an empty name for an id that has none.
    block->addWidget(makeRow(item, names_[item.id]));
    ++inBlock;
  }
  column->addWidget(card.rows);

  auto* glass = new GlassCard(content);
  glass->setObjectName(QStringLiteral("categoryCard"));
  glass->setProperty("category", toQString(engine::rawValue(category)));
  // The card is recorded before showCollapsed, which looks it up. A category already in collapsed_
  // therefore comes back closed after a rebuild.
  cards_[category] = card;
  showCollapsed(category);
  return glass;
}

QWidget* CleanListView::makeRow(const CleanableItem& item, const QString& name) {
  const QString path = toQString(item.url.string());
  const QString size = toQString(formatByteCount(item.sizeBytes));
  auto* toggle = new QCheckBox;
  toggle->setObjectName(QStringLiteral("itemToggle"));
  toggle->setChecked(item.isSelected);
  // describesRows_ is read only here, so a change reaches only rows built afterwards, at the next
  // setItems.
  toggle->setAccessibleName(describesRows_ ? name + QStringLiteral(", ") + size : name);
  connect(toggle, &QCheckBox::toggled, this, [this, id = item.id](bool on) { setSelected(id, on); });
  // A repeated id leaves only the last row's box in toggles_.
  toggles_[item.id] = toggle;

  auto* row = new ItemRow(toggle, name, size, path);
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(0, 0, 0, 0);
  line->addWidget(toggle);
  auto* nameLabel = new ElidedLabel(name, TextStyle::body, Foreground::primary, Qt::ElideMiddle);
  nameLabel->setObjectName(QStringLiteral("itemName"));
  nameLabel->setTextFormat(Qt::PlainText);
  // Set after construction, this replaces the full name that the label set as its tooltip with the
  // path.
  nameLabel->setToolTip(path);
  line->addWidget(nameLabel, 1);
  auto* sizeLabel = plainLabel(size, TextStyle::caption, Foreground::secondary);
  sizeLabel->setObjectName(QStringLiteral("itemSize"));
  line->addWidget(sizeLabel);
  auto* why = new WhyIsThisHereButton(name, item.category, explain_);
  why->setLocation(path);
  line->addWidget(why);
  return row;
}

}  // namespace morvantide::app
