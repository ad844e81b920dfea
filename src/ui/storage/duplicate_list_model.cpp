/*
 * Presents a shared DuplicateList and one flag per file as a checkable list model. show and
 * setSelection take a selection through adopt, which fits it to the file count and unticks the
 * best copies. setSelected changes one flag at a time, so selectedCount_ matches the ticked flags.
 * Each change emits dataChanged for the rows it touched, then selectionChanged.
 */
#include "ui/storage/duplicate_list_model.h"

#include <algorithm>

#include "app/kit/text_formats.h"

namespace morvantide::ui {

DuplicateListModel::DuplicateListModel(QObject* parent)
    : QAbstractListModel(parent), list_(std::make_shared<const DuplicateList>()) {}

int DuplicateListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(list_->fileCount());
}

QVariant DuplicateListModel::data(const QModelIndex& index, int role) const {
  if (!checkIndex(index, CheckIndexOption::IndexIsValid)) return {};
  const auto file = static_cast<std::size_t>(index.row());
  switch (role) {
    case Qt::DisplayRole:
      return app::toQString(list_->path(file));
    case Qt::CheckStateRole:
      // A best copy gives no check state, so views draw no box for it.
      if (list_->isBestCopy(file)) return {};
      return selection_[file] ? Qt::Checked : Qt::Unchecked;
    default:
      return {};
  }
}

bool DuplicateListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (role != Qt::CheckStateRole || !checkIndex(index, CheckIndexOption::IndexIsValid)) return false;
  if (list_->isBestCopy(static_cast<std::size_t>(index.row()))) return false;
  setSelected(index.row(), value.value<Qt::CheckState>() == Qt::Checked);
  return true;
}

Qt::ItemFlags DuplicateListModel::flags(const QModelIndex& index) const {
  if (!checkIndex(index, CheckIndexOption::IndexIsValid)) return Qt::NoItemFlags;
  const bool kept = list_->isBestCopy(static_cast<std::size_t>(index.row()));
  // Best copies lack ItemIsUserCheckable, so a view offers nothing to tick there.
  return Qt::ItemIsEnabled | Qt::ItemNeverHasChildren | (kept ? Qt::NoItemFlags : Qt::ItemIsUserCheckable);
}

void DuplicateListModel::show(std::shared_ptr<const DuplicateList> list, DuplicateList::Selection selection) {
  beginResetModel();
  list_ = std::move(list);
  // The selection is fitted to the new list inside the reset, so views never see it beside a list
  // of another length.
  adopt(std::move(selection));
  endResetModel();
  emit selectionChanged();
}

void DuplicateListModel::setSelection(DuplicateList::Selection selection) {
  adopt(std::move(selection));
  // With no files there are no rows to repaint, and index(rowCount() - 1) would name none.
  if (!selection_.empty()) emit dataChanged(index(0), index(rowCount() - 1), {Qt::CheckStateRole});
  emit selectionChanged();
}

void DuplicateListModel::adopt(DuplicateList::Selection selection) {
  // Pads with unselected flags or cuts off the extra ones: a selection of 5 flags for a list of 3
  // files keeps its first 3.
  selection.resize(list_->fileCount(), false);
  for (std::size_t group = 0; group < list_->groupCount(); ++group) selection[list_->bestCopy(group)] = false;
  selection_ = std::move(selection);
  selectedCount_ = static_cast<std::size_t>(std::count(selection_.begin(), selection_.end(), true));
}

void DuplicateListModel::setSelected(int row, bool selected) {
  const auto file = static_cast<std::size_t>(row);
  // Rows out of range, best copies and changes that change nothing return early. The count
  // therefore moves by exactly one only when a flag really flips.
  if (file >= selection_.size() || list_->isBestCopy(file) || selection_[file] == selected) return;
  selection_[file] = selected;
  selectedCount_ = selected ? selectedCount_ + 1 : selectedCount_ - 1;
  emit dataChanged(index(row), index(row), {Qt::CheckStateRole});
  emit selectionChanged();
}

}  // namespace morvantide::ui
