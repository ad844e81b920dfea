#pragma once

#include <QScrollArea>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/kit/clean_item_groups.h"
#include "app/kit/why_is_this_here_button.h"
#include "core/uuid.h"
#include "engine/common/clean_category.h"
#include "engine/common/cleanable_item.h"

class QCheckBox;
class QVBoxLayout;

namespace morvantide::app {

class SymbolView;

// The list of the junk-cleaning screens: one card per category that has items, the card with the
// larger total first. A card's header shows the category's symbol, name, item count and total,
// and opens or closes the card when clicked (nothing is ticked or unticked by it); the category's
// rebuild warning stays under it either way. An open card lists its items largest first, each
// with a tick box, its name (shortened in the middle), its size and a "Why is this here?"
// button. An item's name is the one its list was given, which says whose it is and what (see
// ItemOwners) and which no other row shares; its full path is the name's tooltip and is said in
// the button's popup. The list holds the items; a tick changes the item's `isSelected` and is announced.
// A screen reader reads it as a list (under the accessible name its screen gives it) whose rows
// are named by their items' names and described by their sizes and paths.
class CleanListView final : public QScrollArea {
  Q_OBJECT

 public:
  static constexpr int padding = 20;
  static constexpr int cardSpacing = 14;
  static constexpr int rowSpacing = 8;
  // Rows sit in blocks of at most this many: painting a widget looks at each of its siblings,
  // so hundreds of rows in one parent would paint slowly.
  static constexpr int blockSize = 64;

  explicit CleanListView(WhyIsThisHereButton::Explain explain = engine::VeskKnowledgeBase::explain,
                         QWidget* parent = nullptr);

  // Shows `items` under `names` (one per item, in order), in cards built anew; which cards are
  // closed is kept. Without names, the items keep the names the list showed them by when it
  // showed them all (a list a move made shorter), else each is named by its path
  // (distinctItemNames).
  void setItems(std::vector<engine::CleanableItem> items, std::vector<std::string> names = {});
  // The items as the list holds them, with their ticks, in the order they were given.
  const std::vector<engine::CleanableItem>& items() const { return items_; }
  // Ticks or unticks the item with this id, as its tick box does.
  void setSelected(const Uuid& id, bool selected);

  // Opens a closed card or closes an open one, as its header does.
  void toggleCategory(engine::CleanCategory category);
  const std::set<engine::CleanCategory>& collapsedCategories() const { return collapsed_; }

  // Whether each tick box is named with its item's name and size ("Cache.db, 6 MB"), for
  // assistive technology; by default it is named with the name only.
  void setDescribesRows(bool describes) { describesRows_ = describes; }

 signals:
  // A tick box changed.
  void selectionChanged();

 private:
  // The parts of a card that change when it opens or closes.
  struct Card {
    QWidget* rows = nullptr;
    SymbolView* closedChevron = nullptr;
    SymbolView* openChevron = nullptr;
  };

  void rebuild();
  QWidget* makeCard(const CleanItemGroup& group);
  QWidget* makeRow(const engine::CleanableItem& item, const QString& name);
  void showCollapsed(engine::CleanCategory category);

  WhyIsThisHereButton::Explain explain_;
  std::vector<engine::CleanableItem> items_;
  std::set<engine::CleanCategory> collapsed_;
  bool describesRows_ = false;
  QWidget* body_ = nullptr;
  QVBoxLayout* column_ = nullptr;
  std::map<engine::CleanCategory, Card> cards_;
  std::map<Uuid, QCheckBox*> toggles_;
  // The name of each item's row.
  std::map<Uuid, QString> names_;
};

}  // namespace morvantide::app
