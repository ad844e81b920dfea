#pragma once

#include <string_view>

#include "ui/cleaning/junk_clean_screen.h"

namespace morvantide::ui {

// Deep Clean: the junk scan with the developer and package-manager caches included, always
// fresh (a scan of the same folders already running is joined), over the home folder only. It
// lists everything that scan finds, without the safe-mode filter: the user picks what goes.
// Items a move could not take stay listed without a word.
class DeepCleanView final : public JunkCleanScreen {
  Q_OBJECT

 public:
  static constexpr std::string_view historySource = "Deep Clean";

  DeepCleanView(const app::ScreenServices& services, app::AppNavigator& navigator, QWidget* parent = nullptr);
};

}  // namespace morvantide::ui
