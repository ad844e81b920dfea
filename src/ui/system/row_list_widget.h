#pragma once

#include <QString>

class QListWidget;
class QWidget;

namespace morvantide::ui {

// The plain list of the system screens: one widget per row, no selection, no frame, scrolling
// by pixels.
QListWidget* makeRowListWidget(const QString& objectName, QWidget* parent);

// Adds `row` (the list takes it) at the end of `list`, as tall as it asks to be.
void appendRow(QListWidget* list, QWidget* row);

// Adds a section header: `text` in the subheadline style, secondary and semibold.
void appendSectionHeader(QListWidget* list, const QString& text);

}  // namespace morvantide::ui
