#pragma once

#include <QComboBox>

class QItemSelection;

namespace morvantide::app {

// A drop-down list of choices that also takes a choice an assistive tool makes in its open list.
// A screen reader, switch access or voice control chooses an entry there by selecting it (the
// list's row selection, the entry's toggle action) without moving the list's current entry, and a
// plain combo box never hears of it: the list stays open and the choice is lost. The picker takes
// such a selection as a pick: it closes the list, makes the entry current and says it was
// activated, as a click on the entry does. Moving through the open list with the pointer or the
// keys picks nothing until the entry is activated, as in any combo box. Whatever chose it, a
// change of choice is a change of currentIndex.
class ChoicePicker final : public QComboBox {
  Q_OBJECT

 public:
  explicit ChoicePicker(QWidget* parent = nullptr);

  void showPopup() override;

 private:
  void takeSelectedEntry(const QItemSelection& selected);
};

}  // namespace morvantide::app
