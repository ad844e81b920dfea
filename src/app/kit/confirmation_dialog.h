#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QMessageBox;
class QWidget;

namespace morvantide::app {

// What a confirmation asks.
struct Confirmation {
  QString title;
  QString informativeText;
  // Shown one per line behind the box's details button; none: no details button.
  QStringList details;
  // The label of the button that goes ahead.
  QString confirmButton;
  // Whether going ahead destroys something (the box then warns).
  bool destructive = false;
};

// Asks before acting, in a message box opened window-modal over `parent` without waiting: the
// title, the informative text, the details, "Cancel" (the default and the Escape button) and the
// confirming button. `onConfirm` runs once after the user confirms and the box has closed, and
// never on Cancel, on Escape or when `parent` goes first. Returns the box, which deletes itself
// once closed.
QMessageBox* askToConfirm(QWidget* parent, const Confirmation& confirmation, std::function<void()> onConfirm);

}  // namespace morvantide::app
