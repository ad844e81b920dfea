#pragma once

#include <QSize>

class QWidget;

namespace morvantide::app {

// What the window manager adds around a window: its frame at the sides and its title bar. A
// window at its smallest leaves this much of the screen's available area for them.
inline constexpr QSize kWindowFrameRoom{16, 48};

// The smallest size `wanted`, capped to what an available area of `available` holds once the
// frame has its room; never below one pixel.
QSize fittedSmallestSize(QSize wanted, QSize available);

// Gives the top-level `window` the smallest size `wanted`, capped to the available area of the
// screen it is on, and keeps it so as the window moves to another screen and as that screen's
// available area changes (a panel added, a resolution or scale changed). A window larger than its
// new room is made to fit, unless it is maximized or full-screen. What does not fit at the capped
// size is for the window's content to scroll.
void windowRoom(QWidget* window, QSize wanted);

}  // namespace morvantide::app
