#pragma once

#include <cstdint>
#include <filesystem>

#include "engine/common/cleanable_item.h"
#include "platform/paths.h"

namespace morvantide::testing {

// An item for the entry at `path` as a scan would show it at this moment: found in its folder,
// with the identity it has now (none of its own when nothing is there: a clean then finds it gone).
inline engine::CleanableItem shownItem(const std::filesystem::path& path, engine::CleanCategory category,
                                       std::int64_t sizeBytes) {
  engine::CleanableItem item(path, category, sizeBytes);
  const auto standard = platform::standardPath(path);
  platform::EntryIdentity identity;
  if (const auto status = platform::systemFileSystem().status(standard, platform::FollowLinks::no)) {
    identity = platform::EntryIdentity::of(*status);
  }
  item.shown = platform::ShownEntry{standard.parent_path(), standard.filename(), identity};
  return item;
}

}  // namespace morvantide::testing
