#include "app/settings_window.h"

#include <QAction>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

#include "app/key_shortcuts.h"
#include "app/kit/vesk_palette.h"
#include "app/settings_view.h"

namespace morvantide::app {
namespace {

constexpr int kWidth = 620;
// Room kept on the screen for the window's title bar and frame.
constexpr int kFrameAllowance = 48;

}  // namespace

SettingsWindow::SettingsWindow(const ScreenServices& services, QWidget* parent)
    : QWidget(parent, Qt::Window), form_(new SettingsView(services, this)) {
  setObjectName(QStringLiteral("settingsWindow"));
  setWindowTitle(QStringLiteral("Settings"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(form_);
  auto* close = new QAction(this);
  close->setShortcuts(KeyShortcuts::closeWindow());
  connect(close, &QAction::triggered, this, &QWidget::close);
  addAction(close);
  fitToScreen();
}

void SettingsWindow::fitToScreen() {
  // The whole form where the screen has room for it; otherwise as tall as the screen allows, and
  // the form scrolls.
  const QWidget* content = form_->widget();
  const int contentWidth = kWidth - form_->verticalScrollBar()->sizeHint().width();
  int height = content->hasHeightForWidth() ? content->heightForWidth(contentWidth) : content->sizeHint().height();
  if (const QScreen* shownOn = screen(); shownOn != nullptr) {
    height = std::min(height, shownOn->availableGeometry().height() - kFrameAllowance);
  }
  resize(kWidth, std::max(height, SettingsView::smallestHeight));
}

void SettingsWindow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), VeskPalette::appBackground());
}

}  // namespace morvantide::app
