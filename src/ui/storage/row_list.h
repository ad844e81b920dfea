#pragma once

#include <QScrollArea>

class QVBoxLayout;

namespace morvantide::ui {

// The plain list of the storage screens: rows of widgets one under another, optionally under
// section headers, scrolling vertically on the window's background. Rows are the caller's
// widgets; the list owns them. Rows sit in blocks of at most `blockSize`: painting a widget
// looks at each of its siblings, so thousands of rows in one parent would paint in quadratic
// time.
class RowList final : public QScrollArea {
  Q_OBJECT

 public:
  static constexpr int padding = 16;
  static constexpr int blockSize = 64;

  explicit RowList(QWidget* parent = nullptr);

  // Drops every row and header at once. Rows added until the next showRows() are laid out once,
  // then.
  void clear();
  // Lays out and shows the rows added since clear().
  void showRows();
  // A section header: `text` in a small semibold secondary style, with room above it.
  void addSectionHeader(const QString& text);
  // A row at the end of the list; a row deleted later leaves the list by itself.
  void addRow(QWidget* row);
  // The widget that holds the rows.
  QWidget* body() const { return body_; }

 private:
  void makeBody();
  void append(QWidget* widget);

  QWidget* body_ = nullptr;
  QVBoxLayout* column_ = nullptr;
  QVBoxLayout* block_ = nullptr;
  int inBlock_ = 0;
};

// An empty row named `objectName`, with a horizontal layout spaced as the list's rows are.
QWidget* makeListRow(const QString& objectName);
// A section header: `text` in a small semibold secondary style, with room above it.
QWidget* makeSectionHeader(const QString& text);

}  // namespace morvantide::ui
