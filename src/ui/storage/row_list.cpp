#include "ui/storage/row_list.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "app/kit/accessible_role.h"
#include "app/kit/styled_label.h"

namespace morvantide::ui {

RowList::RowList(QWidget* parent) : QScrollArea(parent) {
  setFrameShape(QFrame::NoFrame);
  setWidgetResizable(true);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The window's background shows through, as in the screen's header and footer.
  viewport()->setAutoFillBackground(false);
  // Its rows are widgets of their own: without the role a screen reader would find no list in them.
  app::setAccessibleRole(this, QAccessible::List);
  makeBody();
}

void RowList::makeBody() {
  body_ = new QWidget;
  body_->setObjectName(QStringLiteral("rowListBody"));
  column_ = new QVBoxLayout(body_);
  column_->setContentsMargins(padding, 8, padding, padding);
  column_->setSpacing(0);
  // Rows keep to the top when the list is shorter than the view.
  column_->addStretch(1);
  block_ = nullptr;
  inBlock_ = 0;
  setWidget(body_);
  // Set after setWidget, which turns it on.
  body_->setAutoFillBackground(false);
}

void RowList::clear() {
  // Deleting the body with every row in it at once is far quicker than taking rows out one by
  // one, and a hidden body takes rows without laying itself out again for each.
  delete takeWidget();
  makeBody();
  body_->hide();
}

void RowList::showRows() { body_->show(); }

void RowList::append(QWidget* widget) {
  if (block_ == nullptr || inBlock_ == blockSize) {
    auto* block = new QWidget(body_);
    block->setObjectName(QStringLiteral("rowBlock"));
    block_ = new QVBoxLayout(block);
    block_->setContentsMargins(0, 0, 0, 0);
    block_->setSpacing(0);
    column_->insertWidget(column_->count() - 1, block);
    inBlock_ = 0;
  }
  widget->setParent(block_->parentWidget());
  block_->addWidget(widget);
  ++inBlock_;
}

void RowList::addSectionHeader(const QString& text) { append(makeSectionHeader(text)); }

void RowList::addRow(QWidget* row) { append(row); }

QWidget* makeSectionHeader(const QString& text) {
  auto* header = new app::StyledLabel(text, app::TextStyle::subheadline, app::Foreground::secondary);
  header->setObjectName(QStringLiteral("sectionHeader"));
  header->setWeight(QFont::DemiBold);
  header->setContentsMargins(0, 14, 0, 4);
  return header;
}

QWidget* makeListRow(const QString& objectName) {
  auto* row = new QWidget;
  row->setObjectName(objectName);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 3, 0, 3);
  layout->setSpacing(8);
  return row;
}

}  // namespace morvantide::ui
