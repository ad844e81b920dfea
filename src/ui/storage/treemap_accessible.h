#pragma once

#include <QAccessibleWidget>

#include <vector>

namespace morvantide::ui {

class TreemapView;

// What a screen reader reads of the Space Map: a list under the map's accessible name whose
// children are its drawn tiles, largest first. Each tile is a list item named by its folder's name
// and described by its size and place; the one the keyboard is on has the focus, and its press
// action hands its folder over as a click does.
class TreemapAccessible final : public QAccessibleWidget {
 public:
  explicit TreemapAccessible(TreemapView* view);
  ~TreemapAccessible() override;

  int childCount() const override;
  QAccessibleInterface* child(int index) const override;
  int indexOfChild(const QAccessibleInterface* child) const override;
  QAccessibleInterface* childAt(int x, int y) const override;
  QAccessibleInterface* focusChild() const override;

 private:
  TreemapView* view() const;

  // The tiles' interfaces, made when first asked for and kept, by child index, until the map's
  // goes: a screen reader holds on to them by their ids.
  mutable std::vector<QAccessible::Id> tiles_;
};

// Describes every TreemapView to assistive technology by a TreemapAccessible; installed once.
void installTreemapAccessibility();

}  // namespace morvantide::ui
