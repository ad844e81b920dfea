/*
 * Writes the window's section and passes the stored value to selectionChanged.
 */
#include "app/app_navigator.h"

namespace morvantide::app {

void AppNavigator::setSelection(std::optional<SidebarSection> section) {
  selection_ = section;
  emit selectionChanged(selection_);
}

}  // namespace morvantide::app
