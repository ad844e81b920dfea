#pragma once

#include <QScrollArea>

class QVBoxLayout;

namespace morvantide::ui {

// The plain list of the storage screens: rows of widgets one under another, optionally under
// section headers, scrolling vertically on the window's background. Rows are the caller's
// widgets; the list owns them.
class RowList final : public QScrollArea {
  Q_OBJECT

 public:
  static constexpr int padding = 16;

  explicit RowList(QWidget* parent = nullptr);

  // Drops every row and header at once.
  void clear();
  // A section header: `text` in a small semibold secondary style, with room above it.
  void addSectionHeader(const QString& text);
  // A row at the end of the list; a row deleted later leaves the list by itself.
  void addRow(QWidget* row);
  // The widget that holds the rows.
  QWidget* body() const { return body_; }

 private:
  void makeBody();

  QWidget* body_ = nullptr;
  QVBoxLayout* column_ = nullptr;
};

// An empty row named `objectName`, with a horizontal layout spaced as the list's rows are.
QWidget* makeListRow(const QString& objectName);

}  // namespace morvantide::ui
