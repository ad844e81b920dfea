#pragma once

#include <QAccessible>
#include <QStringList>

class QAbstractButton;
class QWidget;

namespace morvantide::app {

// Gives `widget` the accessible role `role`, for a widget that shows what a standard widget of
// that role would (a list whose rows are widgets of their own): a screen reader then reads it as
// that list or row, under the widget's accessible name, where it would find only unnamed panels.
// Set before the widget is first shown; the role stays for the widget's life.
void setAccessibleRole(QWidget* widget, QAccessible::Role role);

// What a screen reader says of a row after its name: `parts` (its size, where it lies, ...) in
// their order, the empty ones left out: "6 MB, ~/Documents".
QString accessibleDetails(const QStringList& parts);

// Makes `row` a row of a list for a screen reader: a list item named `name`, the item it shows,
// and described by `parts` as accessibleDetails joins them; its tick box and buttons are read as
// its children. Set before the row is first shown.
void setAccessibleRow(QWidget* row, const QString& name, const QStringList& parts);

// Names `button`, one of the buttons that every row of a list repeats, by what it does to the
// row's item: `words` with "%1" standing for the item's `name` ("Remove %1"), and described by
// `parts` as the row is. A reader then hears whose button it is, and the buttons of two items of
// one name still differ by where the items are. The words the button shows stay as they are.
void setAccessibleRowButton(QAbstractButton* button, const QString& words, const QString& name,
                            const QStringList& parts);

}  // namespace morvantide::app
