#pragma once

#include <QAccessible>

class QWidget;

namespace morvantide::app {

// Gives `widget` the accessible role `role`, for a widget that shows what a standard widget of
// that role would (a list whose rows are widgets of their own): a screen reader then reads it as
// that list or row, under the widget's accessible name, where it would find only unnamed panels.
// Set before the widget is first shown; the role stays for the widget's life.
void setAccessibleRole(QWidget* widget, QAccessible::Role role);

}  // namespace morvantide::app
