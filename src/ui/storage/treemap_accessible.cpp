/*
 * Gives a screen reader the Space Map as a list whose children stand for its drawn tiles.
 * TreemapAccessible makes a TileAccessible for a child index the first time that index is asked
 * for, registers it with QAccessible, keeps its id and deletes them all when it goes. A tile holds
 * only the view and its child index, and each query asks the view afresh for its drawn tiles.
 * After a resize or new folders an index stands for whatever tile is drawn there now, or turns
 * invalid. describeTreemap is the factory that installTreemapAccessibility installs once.
 */
#include "ui/storage/treemap_accessible.h"

#include <QPointer>
#include <QWindow>

#include <algorithm>
#include <optional>

#include "app/kit/accessible_role.h"
#include "app/kit/text_formats.h"
#include "core/byte_count_format.h"
#include "ui/storage/storage_screen_texts.h"
#include "ui/storage/treemap_layout.h"
#include "ui/storage/treemap_view.h"

namespace morvantide::ui {
namespace {

// One drawn tile of the map, by its child index: what it says is read from the map each time, so
// a tile stands for whatever folder the map draws there now.
class TileAccessible final : public QAccessibleInterface, public QAccessibleActionInterface {
 public:
  // `index` counts drawn tiles, not places in the size ranking; position() turns one into the
  // other.
  TileAccessible(TreemapView* view, int index) : view_(view), index_(index) {}

  TreemapView* view() const { return view_.data(); }
  int index() const { return index_; }

  // Valid only while the view lives and draws more than `index_` tiles.
  bool isValid() const override { return position().has_value(); }
  QObject* object() const override { return nullptr; }
  // The window handle of the view's top-level widget, since the tile has no widget of its own.
  QWindow* window() const override { return view_ != nullptr ? view_->window()->windowHandle() : nullptr; }
  QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(view_.data()); }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QAccessibleInterface* focusChild() const override { return nullptr; }
  QAccessible::Role role() const override { return QAccessible::ListItem; }
  void setText(QAccessible::Text, const QString&) override {}

  QString text(QAccessible::Text kind) const override {
    const auto folder = this->folder();
    if (!folder) return {};
    switch (kind) {
      case QAccessible::Name:
        return app::toQString(folder->name());
      case QAccessible::Description:
        return app::accessibleDetails(
            {app::toQString(formatByteCount(folder->sizeBytes)), storage_texts::folderPlaceText(*folder)});
      default:
        return {};
    }
  }

  QRect rect() const override {
    const auto at = position();
    if (!at) return {};
    // The frame is in the view's coordinates (layout starts at 0,0), so only its corner needs
    // mapping to the screen.
    const auto frame = TreemapLayout::drawnFrame(view_->tiles()[*at]);
    if (!frame) return {};
    return {view_->mapToGlobal(frame->topLeft().toPoint()), frame->size().toSize()};
  }

  QAccessible::State state() const override {
    QAccessible::State state;
    if (!isValid()) {
      state.invalid = true;
      return state;
    }
    state.focusable = true;
    // Focused only when the map holds the focus and the keyboard is on this tile's place in the
    // ranking.
    state.focused = view_->hasFocus() && view_->currentTile() == position();
    state.invisible = !view_->isVisible();
    return state;
  }

  void* interface_cast(QAccessible::InterfaceType type) override {
    return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
  }

  QStringList actionNames() const override { return {pressAction()}; }
  void doAction(const QString& action) override {
    // A press does what a click does, and nothing once the tile is no longer drawn.
    if (const auto at = position(); at && action == pressAction()) view_->selectTile(*at);
  }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }

 private:
  // Where the tile stands in the map's size ranking; none once the map draws fewer tiles.
  std::optional<std::size_t> position() const {
    if (view_ == nullptr) return std::nullopt;
    const auto drawn = view_->drawnTiles();
    // Out of range once the map draws fewer tiles than it did, for instance after shrinking.
    if (index_ < 0 || static_cast<std::size_t>(index_) >= drawn.size()) return std::nullopt;
    // Maps the child index to a ranking place: with drawn tiles {0, 1, 3} (tile 2 too thin), child
    // 2 is tile 3.
    return drawn[static_cast<std::size_t>(index_)];
  }
  std::optional<engine::FolderSize> folder() const {
    const auto at = position();
    if (!at) return std::nullopt;
    return view_->tiles()[*at].folder;
  }

  // Goes null when the view is destroyed, so every query then finds no position instead of using a
  // deleted widget.
  QPointer<TreemapView> view_;
  int index_;
};

// The class name is not used: qobject_cast decides, and any other object gets null.
QAccessibleInterface* describeTreemap(const QString&, QObject* object) {
  auto* view = qobject_cast<TreemapView*>(object);
  return view != nullptr ? new TreemapAccessible(view) : nullptr;
}

}  // namespace

TreemapAccessible::TreemapAccessible(TreemapView* view) : QAccessibleWidget(view, QAccessible::List) {}

TreemapAccessible::~TreemapAccessible() {
  for (const auto id : tiles_) QAccessible::deleteAccessibleInterface(id);
}

TreemapView* TreemapAccessible::view() const { return static_cast<TreemapView*>(widget()); }

int TreemapAccessible::childCount() const { return static_cast<int>(view()->drawnTiles().size()); }

QAccessibleInterface* TreemapAccessible::child(int index) const {
  if (index < 0 || index >= childCount()) return nullptr;
  // Fills the list up to `index`, each new tile taking the next index, so tiles_[k] is always
  // child k: asking first for child 3 makes children 0 to 3.
  while (tiles_.size() <= static_cast<std::size_t>(index)) {
    tiles_.push_back(QAccessible::registerAccessibleInterface(
        new TileAccessible(view(), static_cast<int>(tiles_.size()))));
  }
  return QAccessible::accessibleInterface(tiles_[static_cast<std::size_t>(index)]);
}

int TreemapAccessible::indexOfChild(const QAccessibleInterface* child) const {
  const auto* tile = dynamic_cast<const TileAccessible*>(child);
  // Only a tile of this same view that is still drawn has an index.
  return tile != nullptr && tile->view() == view() && tile->isValid() ? tile->index() : -1;
}

QAccessibleInterface* TreemapAccessible::childAt(int x, int y) const {
  // The point arrives in screen coordinates; tile frames are in the view's.
  const QPointF point = view()->mapFromGlobal(QPoint(x, y));
  const auto laid = view()->tiles();
  const auto drawn = view()->drawnTiles();
  for (std::size_t i = 0; i < drawn.size(); ++i) {
    // Every entry of drawnTiles has a frame, and both calls lay out the same folders at the same
    // size, so the frame exists.
    if (TreemapLayout::drawnFrame(laid[drawn[i]])->contains(point)) return child(static_cast<int>(i));
  }
  return nullptr;
}

QAccessibleInterface* TreemapAccessible::focusChild() const {
  const auto current = view()->currentTile();
  if (!view()->hasFocus() || !current) return nullptr;
  const auto drawn = view()->drawnTiles();
  const auto found = std::find(drawn.begin(), drawn.end(), *current);
  // Turns the ranking place of the current tile into its child index; none when that tile is no
  // longer drawn.
  return found == drawn.end() ? nullptr : child(static_cast<int>(found - drawn.begin()));
}

void installTreemapAccessibility() {
  // A function-local static is initialised once, so the factory is installed once however many
  // maps are made.
  static const bool installed = [] {
    QAccessible::installFactory(describeTreemap);
    return true;
  }();
  (void)installed;
}

}  // namespace morvantide::ui
