/*
 * Caches resolvedPath by standard folder text. entry resolves only the folder that holds the path
 * and appends its last name, so the entry itself is not followed.
 */
#include "platform/resolved_folders.h"

#include "platform/paths.h"

namespace morvantide::platform {

const std::filesystem::path& ResolvedFolders::folder(const std::filesystem::path& folder) {
  auto standard = standardPathText(folder);
  if (const auto known = resolved_.find(standard); known != resolved_.end()) return known->second;
  auto resolved = resolvedPath(fs_, standard);
  return resolved_.emplace(std::move(standard), std::move(resolved)).first->second;
}

std::filesystem::path ResolvedFolders::entry(const std::filesystem::path& path) {
  const auto standard = standardPath(path);
  // The root has no parent to resolve, so it comes back as it is.
  if (standard == "/") return standard;
  return folder(standard.parent_path()) / standard.filename();
}

}  // namespace morvantide::platform
