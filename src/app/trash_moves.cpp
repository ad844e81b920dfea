/*
 * Forwards every move to the wrapped Trash and, for each entry that moved, queues a `moved` signal
 * with its standard path; results reach the caller unchanged. The free functions let a screen test
 * its own items against such a place and drop them.
 */
#include "app/trash_moves.h"

#include <QMetaObject>

#include "platform/paths.h"

namespace morvantide::app {

TrashMoves::TrashMoves(platform::Trash& trash, QObject* parent) : QObject(parent), trash_(trash) {}

Result<std::filesystem::path> TrashMoves::moveToTrash(const std::filesystem::path& path) {
  auto moved = trash_.moveToTrash(path);
  // Failed moves emit nothing.
  if (moved) tell(path);
  return moved;
}

Result<std::filesystem::path> TrashMoves::moveToTrash(const platform::ShownEntry& entry) {
  auto moved = trash_.moveToTrash(entry);
  if (moved) tell(entry.path());
  return moved;
}

void TrashMoves::moveEachToTrash(std::span<const platform::ShownEntry> entries, const MovedCallback& told,
                                 std::stop_token stop) {
  trash_.moveEachToTrash(
      entries,
      [&](std::size_t index, const Result<std::filesystem::path>& moved) {
        // The signal is queued before the caller's callback sees this entry's result.
        if (moved) tell(entries[index].path());
        told(index, moved);
      },
      std::move(stop));
}

// The place is converted to its standard path now, on the calling thread, and captured by value
// for the queued emission.
void TrashMoves::tell(const std::filesystem::path& place) {
  // Queued even from the GUI thread: a screen learns of a move after the call that made it.
  QMetaObject::invokeMethod(
      this, [this, place = platform::standardPath(place)] { emit moved(place); }, Qt::QueuedConnection);
}

namespace {

bool liesAtOrBelow(const std::filesystem::path& url, const platform::ShownEntry* shown,
                   const std::filesystem::path& place) {
  // With a null `shown`, only the scan path is tested.
  return platform::isSameOrInside(url, place) || (shown && platform::isSameOrInside(shown->path(), place));
}

}  // namespace

bool wasMovedWith(const engine::CleanableItem& item, const std::filesystem::path& place) {
  return liesAtOrBelow(item.url, item.shown ? &*item.shown : nullptr, place);
}

bool wasMovedWith(const engine::LargeFile& file, const std::filesystem::path& place) {
  return liesAtOrBelow(file.url(), file.shown.get(), place);
}

std::vector<engine::CleanableItem> withoutMoved(std::vector<engine::CleanableItem> items,
                                                const std::filesystem::path& place) {
  // erase_if keeps the remaining items in their order.
  std::erase_if(items, [&](const engine::CleanableItem& item) { return wasMovedWith(item, place); });
  return items;
}

}  // namespace morvantide::app
