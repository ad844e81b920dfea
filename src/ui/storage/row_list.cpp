#include "ui/storage/row_list.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "app/styled_label.h"

namespace morvantide::ui {

RowList::RowList(QWidget* parent) : QScrollArea(parent) {
  setFrameShape(QFrame::NoFrame);
  setWidgetResizable(true);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The window's background shows through, as in the screen's header and footer.
  viewport()->setAutoFillBackground(false);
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
  setWidget(body_);
  // Set after setWidget, which turns it on.
  body_->setAutoFillBackground(false);
}

void RowList::clear() {
  // Deleting the body with every row in it at once is far quicker than taking rows out one by one.
  delete takeWidget();
  makeBody();
}

void RowList::addSectionHeader(const QString& text) {
  auto* header = new app::StyledLabel(text, app::TextStyle::subheadline, app::Foreground::secondary, body_);
  header->setObjectName(QStringLiteral("sectionHeader"));
  header->setWeight(QFont::DemiBold);
  header->setContentsMargins(0, 14, 0, 4);
  column_->insertWidget(column_->count() - 1, header);
}

void RowList::addRow(QWidget* row) {
  row->setParent(body_);
  column_->insertWidget(column_->count() - 1, row);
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
