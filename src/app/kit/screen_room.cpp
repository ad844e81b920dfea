#include "app/kit/screen_room.h"

#include <QEvent>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace morvantide::app {
namespace {

// Holds a window's smallest size to the room of its screen. It lives as the window's child, and
// follows the window from its first show, when the window has a handle that knows its screen.
class ScreenRoom final : public QObject {
 public:
  ScreenRoom(QWidget* window, QSize wanted) : QObject(window), window_(window), wanted_(wanted) {
    setObjectName(QStringLiteral("screenRoom"));
    window->installEventFilter(this);
    follow(window->screen());
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == window_ && event->type() == QEvent::Show) watchHandle();
    return false;
  }

 private:
  void watchHandle() {
    QWindow* handle = window_->windowHandle();
    if (handle == nullptr || handle == handle_) {
      apply();
      return;
    }
    handle_ = handle;
    connect(handle, &QWindow::screenChanged, this, [this](QScreen* screen) { follow(screen); });
    follow(handle->screen());
  }

  void follow(QScreen* screen) {
    if (screen != screen_) {
      if (screen_ != nullptr) disconnect(screen_, nullptr, this, nullptr);
      screen_ = screen;
      if (screen != nullptr) connect(screen, &QScreen::availableGeometryChanged, this, [this] { apply(); });
    }
    apply();
  }

  void apply() {
    if (screen_ == nullptr) {
      window_->setMinimumSize(wanted_);
      return;
    }
    const QSize available = screen_->availableGeometry().size();
    window_->setMinimumSize(fittedSmallestSize(wanted_, available));
    // A window that already fills its screen, as the user chose, stays as it is.
    if (!window_->isVisible() || (window_->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))) return;
    const QSize room = (available - kWindowFrameRoom).expandedTo(window_->minimumSize());
    if (window_->width() > room.width() || window_->height() > room.height()) {
      window_->resize(window_->size().boundedTo(room));
    }
  }

  QWidget* window_;
  QSize wanted_;
  QPointer<QScreen> screen_;
  QPointer<QWindow> handle_;
};

}  // namespace

QSize fittedSmallestSize(QSize wanted, QSize available) {
  return wanted.boundedTo(available - kWindowFrameRoom).expandedTo(QSize(1, 1));
}

void windowRoom(QWidget* window, QSize wanted) { new ScreenRoom(window, wanted); }

}  // namespace morvantide::app
