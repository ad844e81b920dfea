// The emptiest Qt program with a window: a main window of the application's smallest size and
// nothing in it, linked with Qt Widgets alone. Prints the monotonic clock's time, in
// nanoseconds, once its first frame is on the display, and ends (see bench/first_frame.h).
#include <QApplication>
#include <QMainWindow>

#include "first_frame.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QMainWindow window;
  window.setMinimumSize(1100, 700);
  bench::FirstFrame frame(&window);
  window.show();
  return QApplication::exec();
}
