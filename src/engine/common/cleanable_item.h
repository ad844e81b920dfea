#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/uuid.h"
#include "engine/common/clean_category.h"
#include "platform/file_system.h"

namespace morvantide::engine {

// One file or folder that a scan proposes to move to the Trash. Equal only when all fields are
// equal, so two items made from the same path are never equal (their ids differ).
struct CleanableItem {
  Uuid id = Uuid::random();
  std::filesystem::path url;
  CleanCategory category = CleanCategory::userCaches;
  std::int64_t sizeBytes = 0;
  bool isSelected = true;
  // Where the scan found the entry and what it was then: a clean moves that very entry, reached
  // from its base folder down, or nothing. None for an item no scan found; such an item never
  // moves.
  std::optional<platform::ShownEntry> shown;
  // The newest modification date of the entry and of anything in it when the scan measured it;
  // none when no walk of it was made. Safe mode judges a folder by this date, not by the folder's
  // own.
  std::optional<platform::SystemTime> newestModified;
  // False when the scan could not look at a part of the entry (a folder it could not list or
  // enter, a mount inside it): when that part last changed is not known, nor that it is old.
  bool seenWhole = true;

  CleanableItem(std::filesystem::path url, CleanCategory category, std::int64_t sizeBytes, bool isSelected = true)
      : url(std::move(url)), category(category), sizeBytes(sizeBytes), isSelected(isSelected) {}

  // The last path component. Lists show the names ItemOwners gives (item_owners.h), which say
  // whose the item is and what.
  std::string name() const;

  bool operator==(const CleanableItem&) const = default;
};

// The items' paths, in order.
std::vector<std::filesystem::path> pathsOf(const std::vector<CleanableItem>& items);

// Orders the items by size, largest first; items of equal size keep their order.
void sortLargestFirst(std::vector<CleanableItem>& items);

// The items in order with every repeat of an equal item left out: a clean handed one item twice
// moves and counts it once.
std::vector<CleanableItem> uniqueItems(const std::vector<CleanableItem>& items);

}  // namespace morvantide::engine

template <>
struct std::hash<morvantide::engine::CleanableItem> {
  std::size_t operator()(const morvantide::engine::CleanableItem& item) const noexcept;
};
