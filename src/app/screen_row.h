#pragma once

#include <QWidget>

#include <functional>
#include <span>

#include "app/sidebar_section.h"

namespace morvantide::app {

class AppNavigator;
struct ScreenServices;

// Builds the screen of one section, fresh, each time the section is shown. The window owns what
// it returns.
using ScreenBuilder = std::function<QWidget*(const ScreenServices& services, AppNavigator& navigator)>;

// One row of the table of screens: a section (which carries its title and symbol) and the
// function that builds its screen.
struct ScreenRow {
  SidebarSection section;
  ScreenBuilder build;
};

// The builder of `section` in `table`; none when the table has no row for it.
const ScreenBuilder* findScreenBuilder(std::span<const ScreenRow> table, SidebarSection section);

}  // namespace morvantide::app
