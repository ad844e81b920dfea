#include "app/settings_window.h"

#include <QPainter>
#include <QVBoxLayout>

#include "app/settings_view.h"
#include "app/vesk_palette.h"

namespace morvantide::app {

SettingsWindow::SettingsWindow(const ScreenServices& services, QWidget* parent)
    : QWidget(parent, Qt::Window), form_(new SettingsView(services, this)) {
  setObjectName(QStringLiteral("settingsWindow"));
  setWindowTitle(QStringLiteral("Settings"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(form_);
  resize(620, 720);
}

void SettingsWindow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), VeskPalette::appBackground());
}

}  // namespace morvantide::app
