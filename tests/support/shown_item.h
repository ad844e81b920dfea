#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "engine/common/cleanable_item.h"
#include "engine/storage/storage_results.h"
#include "platform/paths.h"

namespace morvantide::testing {

// The entry at `path` as a scan or listing would show it at this moment: found in its folder,
// with the identity it has now (none of its own when nothing is there: a move then finds it gone).
inline platform::ShownEntry shownEntry(const std::filesystem::path& path) {
  const auto standard = platform::standardPath(path);
  platform::EntryIdentity identity;
  if (const auto status = platform::systemFileSystem().status(standard, platform::FollowLinks::no)) {
    identity = platform::EntryIdentity::of(*status);
  }
  return platform::ShownEntry{standard.parent_path(), standard.filename(), identity};
}

// An item for the entry at `path` as a scan would show it at this moment (see shownEntry).
inline engine::CleanableItem shownItem(const std::filesystem::path& path, engine::CleanCategory category,
                                       std::int64_t sizeBytes) {
  engine::CleanableItem item(path, category, sizeBytes);
  item.shown = shownEntry(path);
  return item;
}

// A file at `path` as a walk would list it at this moment (see shownEntry).
inline engine::LargeFile shownFile(const std::filesystem::path& path, std::int64_t sizeBytes = 0) {
  engine::LargeFile file(path, sizeBytes);
  file.shown = std::make_shared<const platform::ShownEntry>(shownEntry(path));
  return file;
}

// The files at `paths` as a walk would list them at this moment.
inline std::vector<engine::LargeFile> shownFiles(const std::vector<std::filesystem::path>& paths) {
  std::vector<engine::LargeFile> files;
  for (const auto& path : paths) files.push_back(shownFile(path));
  return files;
}

}  // namespace morvantide::testing
