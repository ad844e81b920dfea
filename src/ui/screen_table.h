#pragma once

#include <span>

#include "app/screen_row.h"

namespace morvantide::ui {

// The screen of every section, one row per section in the sidebar's declaration order.
std::span<const app::ScreenRow> screenTable();

}  // namespace morvantide::ui
