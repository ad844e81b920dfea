/*
 * Gives a CleanableItem its shown name and works on lists of items: their paths in order, a
 * largest-first sort, and a copy without repeats. uniqueItems finds repeats through the std::hash
 * specialization at the end of the file together with the defaulted equality. The two must agree,
 * so the hash reads only fields that equality also compares: id, url, category, size and
 * selection.
 */
#include "engine/common/cleanable_item.h"

#include <algorithm>
#include <unordered_set>

#include "platform/paths.h"

namespace morvantide::engine {

std::string CleanableItem::name() const { return platform::lastComponent(url); }

std::vector<std::filesystem::path> pathsOf(const std::vector<CleanableItem>& items) {
  std::vector<std::filesystem::path> paths;
  paths.reserve(items.size());
  for (const auto& item : items) paths.push_back(item.url);
  return paths;
}

void sortLargestFirst(std::vector<CleanableItem>& items) {
  // The comparison uses ">" for descending order, and stable_sort keeps ties in their input order:
  // sizes 5, 9, 5 become 9, 5, 5, with the two 5s in their first order.
  std::stable_sort(items.begin(), items.end(),
                   [](const CleanableItem& a, const CleanableItem& b) { return a.sizeBytes > b.sizeBytes; });
}

std::vector<CleanableItem> uniqueItems(const std::vector<CleanableItem>& items) {
  // The items seen are compared where they lie in `items`, not copied for it.
  const auto hash = [](const CleanableItem* item) { return std::hash<CleanableItem>{}(*item); };
  const auto equal = [](const CleanableItem* a, const CleanableItem* b) { return *a == *b; };
  std::unordered_set<const CleanableItem*, decltype(hash), decltype(equal)> seen(items.size(), hash, equal);
  std::vector<CleanableItem> out;
  out.reserve(items.size());
  for (const auto& item : items) {
    // The insert fails when an equal item is already in the set, so only the first of equal items
    // is kept: A, B, A' (equal to A) gives A, B.
    if (seen.insert(&item).second) out.push_back(item);
  }
  return out;
}

}  // namespace morvantide::engine

std::size_t std::hash<morvantide::engine::CleanableItem>::operator()(
    const morvantide::engine::CleanableItem& item) const noexcept {
  std::size_t h = std::hash<morvantide::Uuid>{}(item.id);
  // Each call folds one field into h using its current value, so the order in which the fields are
  // mixed changes the result.
  const auto mix = [&h](std::size_t value) { h ^= value + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); };
  // hash_value agrees with path equality ("a//b" == "a/b"); hashing the string would not.
  mix(std::filesystem::hash_value(item.url));
  mix(static_cast<std::size_t>(item.category));
  mix(std::hash<std::int64_t>{}(item.sizeBytes));
  mix(item.isSelected ? 1 : 0);
  return h;
}
