#pragma once

#include <QObject>

#include <filesystem>
#include <vector>

#include "engine/common/cleanable_item.h"
#include "engine/storage/storage_results.h"
#include "platform/trash.h"

namespace morvantide::app {

// The Trash every feature of the application moves through: it hands each move to the real
// Trash and, once an entry has moved, tells the GUI where it lay, so that every screen holding
// results drops what any clean moved, whichever screen, tray action or engine moved it. Moves run
// on worker threads; `moved` is delivered on the thread the object lives on (the GUI thread).
class TrashMoves final : public QObject, public platform::Trash {
  Q_OBJECT

 public:
  explicit TrashMoves(platform::Trash& trash, QObject* parent = nullptr);

  Result<std::filesystem::path> moveToTrash(const std::filesystem::path& path) override;
  Result<std::filesystem::path> moveToTrash(const platform::ShownEntry& entry) override;
  void moveEachToTrash(std::span<const platform::ShownEntry> entries, const MovedCallback& told,
                       std::stop_token stop = {}) override;

 signals:
  // The entry that lay at `place` (where it really lay) is in the Trash now.
  void moved(const std::filesystem::path& place);

 private:
  void tell(const std::filesystem::path& place);

  platform::Trash& trash_;
};

// True when the item lies at or below `place`, by the name it was shown with or the place its
// scan found it at: a clean that moved `place` took it along.
bool wasMovedWith(const engine::CleanableItem& item, const std::filesystem::path& place);
// The same for a file a walk listed.
bool wasMovedWith(const engine::LargeFile& file, const std::filesystem::path& place);

// `items` without those that lie at or below `place`, in order.
std::vector<engine::CleanableItem> withoutMoved(std::vector<engine::CleanableItem> items,
                                                const std::filesystem::path& place);

}  // namespace morvantide::app
