#pragma once

#include <QAbstractListModel>

#include <cstddef>
#include <memory>

#include "ui/storage/duplicate_list.h"

namespace morvantide::ui {

// The Duplicate Finder's list as a model: one row per file, groups one after another, each row
// showing its path (the display role) and, unless it is its group's best copy, whether it is
// marked to go to the Trash (the check state role, which the user may set). GUI thread only.
class DuplicateListModel final : public QAbstractListModel {
  Q_OBJECT

 public:
  explicit DuplicateListModel(QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  // Shows `list` with `selection` (one flag per file; best copies are never selected, whatever
  // it holds): the model is reset.
  void show(std::shared_ptr<const DuplicateList> list, DuplicateList::Selection selection);
  // Replaces the selection of the list shown.
  void setSelection(DuplicateList::Selection selection);
  // Marks or unmarks one file; a best copy stays unmarked.
  void setSelected(int row, bool selected);

  const DuplicateList& list() const { return *list_; }
  const std::shared_ptr<const DuplicateList>& sharedList() const { return list_; }
  const DuplicateList::Selection& selection() const { return selection_; }
  bool isSelected(int row) const { return selection_[static_cast<std::size_t>(row)]; }
  // The files marked to go.
  std::size_t selectedCount() const { return selectedCount_; }

 signals:
  // The selection changed, by the user or by a call.
  void selectionChanged();

 private:
  // Takes `selection` for the list shown, best copies unmarked, without telling anyone.
  void adopt(DuplicateList::Selection selection);

  std::shared_ptr<const DuplicateList> list_;
  DuplicateList::Selection selection_;
  std::size_t selectedCount_ = 0;
};

}  // namespace morvantide::ui
