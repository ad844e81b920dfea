/*
 * Builds the bare list that system screens fill with whole widgets as rows, and adds rows and
 * section headers to its end; each row sits in an enabled but unselectable item.
 */
#include "ui/system/row_list_widget.h"

#include <QListWidget>

#include "app/styled_label.h"

namespace morvantide::ui {

QListWidget* makeRowListWidget(const QString& objectName, QWidget* parent) {
  auto* list = new QListWidget(parent);
  list->setObjectName(objectName);
  // Out of sight until a screen's content area takes it.
  list->hide();
  list->setSelectionMode(QAbstractItemView::NoSelection);
  list->setFocusPolicy(Qt::NoFocus);
  list->setFrameShape(QFrame::NoFrame);
  list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  return list;
}

void appendRow(QListWidget* list, QWidget* row) {
  auto* item = new QListWidgetItem(list);
  item->setFlags(Qt::ItemIsEnabled);
  // The row's size hint is read once, here, so the row should have its content before it is
  // appended.
  item->setSizeHint(row->sizeHint());
  list->setItemWidget(item, row);
}

// A header is an ordinary row, so it scrolls with the list and cannot be selected either.
void appendSectionHeader(QListWidget* list, const QString& text) {
  auto* header = new app::StyledLabel(text, app::TextStyle::subheadline, app::Foreground::secondary);
  header->setObjectName(QStringLiteral("sectionHeader"));
  header->setTextFormat(Qt::PlainText);
  header->setWeight(QFont::DemiBold);
  header->setContentsMargins(8, 12, 8, 4);
  appendRow(list, header);
}

}  // namespace morvantide::ui
