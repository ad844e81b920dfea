#include "app/screen_row.h"

namespace morvantide::app {

// Walks the table in order and returns the first row whose section matches. The pointer points
// into the table, so it is valid only while the table lives.
const ScreenBuilder* findScreenBuilder(std::span<const ScreenRow> table, SidebarSection section) {
  for (const auto& row : table) {
    if (row.section == section) return &row.build;
  }
  return nullptr;
}

}  // namespace morvantide::app
