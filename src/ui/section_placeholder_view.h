#pragma once

#include <QWidget>

#include "app/sidebar_section.h"

namespace morvantide::ui {

// The screen of a section whose own screen is not built yet: its symbol and its title.
class SectionPlaceholderView final : public QWidget {
  Q_OBJECT

 public:
  explicit SectionPlaceholderView(app::SidebarSection section, QWidget* parent = nullptr);
};

}  // namespace morvantide::ui
