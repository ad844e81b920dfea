#pragma once

#include <QWidget>

#include "app/screen_services.h"

namespace morvantide::app {

class SettingsView;

// The application's Settings window: the Settings form on the application background, titled
// "Settings". It opens as tall as the form, or as the screen allows, and the form scrolls.
// Closing it (Escape and Ctrl+W too) hides it; the application keeps the one window and shows it
// again.
class SettingsWindow final : public QWidget {
  Q_OBJECT

 public:
  explicit SettingsWindow(const ScreenServices& services, QWidget* parent = nullptr);

  SettingsView& form() { return *form_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void fitToScreen();

  SettingsView* form_;
};

}  // namespace morvantide::app
