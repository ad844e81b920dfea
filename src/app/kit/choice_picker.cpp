#include "app/kit/choice_picker.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>

namespace morvantide::app {

ChoicePicker::ChoicePicker(QWidget* parent) : QComboBox(parent) {}

void ChoicePicker::showPopup() {
  // Joined each time the list opens: a new model brings the list a new selection model.
  connect(view()->selectionModel(), &QItemSelectionModel::selectionChanged, this, &ChoicePicker::takeSelectedEntry,
          Qt::UniqueConnection);
  QComboBox::showPopup();
}

void ChoicePicker::takeSelectedEntry(const QItemSelection& selected) {
  auto* list = view();
  const auto entries = selected.indexes();
  if (!list->isVisible() || entries.size() != 1) return;
  // The pointer and the keys make an entry current before they select it, and so does the list
  // as it opens and as it flashes the entry picked: only a selection made from outside the list
  // leaves the current entry where it was.
  const QModelIndex entry = entries.front();
  if (entry == list->currentIndex()) return;
  list->selectionModel()->setCurrentIndex(entry, QItemSelectionModel::NoUpdate);
  hidePopup();
  setCurrentIndex(entry.row());
  emit activated(entry.row());
  emit textActivated(itemText(entry.row()));
}

}  // namespace morvantide::app
