#pragma once

#include <chrono>
#include <string_view>

#include "ui/cleaning/junk_clean_screen.h"

namespace morvantide::ui {

// Smart Clean: the junk of the home folder (and the shared system caches and logs when
// system-wide cleaning is on), without what safe mode protects. A scan younger than five minutes
// that the coordinator keeps is listed at once, except after "Rescan". The footer holds the
// safe-mode switch and counts the items the last move could not take.
class SmartCleanView final : public JunkCleanScreen {
  Q_OBJECT

 public:
  static constexpr std::string_view historySource = "Smart Clean";
  static constexpr std::chrono::seconds safeModeSkipInterval{86'400};

  SmartCleanView(const app::ScreenServices& services, app::AppNavigator& navigator, QWidget* parent = nullptr);
};

}  // namespace morvantide::ui
