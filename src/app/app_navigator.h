#pragma once

#include <QObject>

#include <optional>

#include "app/sidebar_section.h"

namespace morvantide::app {

// Which section a main window shows. Each window has its own, starting at the Dashboard; the
// sidebar, the back button, the brand header and the screens write it, and the window follows.
// GUI thread only.
class AppNavigator final : public QObject {
  Q_OBJECT

 public:
  explicit AppNavigator(QObject* parent = nullptr) : QObject(parent) {}

  // The selected section; none when the sidebar's selection has been cleared.
  std::optional<SidebarSection> selection() const { return selection_; }
  // Stores the section (none included) and tells every observer, also when it is unchanged.
  void setSelection(std::optional<SidebarSection> section);
  // The same as storing `section`.
  void go(SidebarSection section) { setSelection(section); }

 signals:
  void selectionChanged(std::optional<morvantide::app::SidebarSection> selection);

 private:
  std::optional<SidebarSection> selection_ = SidebarSection::dashboard;
};

}  // namespace morvantide::app
