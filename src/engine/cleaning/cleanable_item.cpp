/*
 * Gives a cleanable item its display name, the last component of its URL, and a hash that folds
 * the id, path, category, size and selection flag together.
 */
#include "engine/cleaning/cleanable_item.h"

#include "platform/paths.h"

namespace morvantide::engine {

std::string CleanableItem::name() const { return platform::lastComponent(url); }

}  // namespace morvantide::engine

std::size_t std::hash<morvantide::engine::CleanableItem>::operator()(
    const morvantide::engine::CleanableItem& item) const noexcept {
  std::size_t h = std::hash<morvantide::platform::Uuid>{}(item.id);
  // Each value is folded into h with a fixed constant and shifts of h, so the order of the mix
  // calls changes the result.
  const auto mix = [&h](std::size_t value) { h ^= value + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); };
  mix(std::hash<std::string>{}(item.url.string()));
  mix(static_cast<std::size_t>(item.category));
  mix(std::hash<std::int64_t>{}(item.sizeBytes));
  mix(item.isSelected ? 1 : 0);
  return h;
}
