/*
 * Finds, reads and locates the files an application launcher needs on a freedesktop system.
 * findDesktopFiles walks each folder through eachDesktopFile, which turns a file's place below the
 * folder into its id. It keeps the first file of each id, and later files of that id go to its
 * shadowed list. readDesktopFile and findOnPath read through the same FileSystem, and
 * applicationFolders builds a folder list, best first, of the kind findDesktopFiles takes.
 */
#include "platform/freedesktop/desktop_files.h"

#include <algorithm>
#include <map>

namespace morvantide::platform {
namespace {

// Sub-folders of an application folder give ids like "kde4-app.desktop"; deeper than this is not
// an application folder any more.
constexpr int kMaxFolderDepth = 4;

// A desktop entry is a few kilobytes, one with every translation of its keys well under this.
constexpr std::int64_t kMaxEntryBytes = std::int64_t{1} << 20;

// Calls `visit(id, path)` for every desktop file below `folder`, links to files included (they
// are read through) and links to folders not entered.
template <typename Visit>
void eachDesktopFile(const FileSystem& fs, const std::filesystem::path& folder, const std::string& prefix, int depth,
                     const Visit& visit) {
  const auto entries = fs.list(folder);
  if (!entries) return;
  for (const auto& entry : *entries) {
    const auto path = folder / entry.name;
    auto type = entry.type;
    // When the listing gives no type, the entry is statted without following links, so a link
    // reports as a link and is never entered as a folder; an entry that cannot be statted is
    // passed over.
    if (!type) {
      const auto status = fs.status(path, FollowLinks::no);
      if (!status) continue;
      type = status->type;
    }
    if (*type == FileType::directory) {
      // Each level adds its folder name and "-": folder/kde4/app.desktop is entered at depth 0,
      // then visited at depth 1 as "kde4-app.desktop".
      if (depth < kMaxFolderDepth) eachDesktopFile(fs, path, prefix + entry.name + "-", depth + 1, visit);
    } else if (entry.name.ends_with(".desktop")) {
      visit(prefix + entry.name, path);
    }
  }
}

}  // namespace

std::vector<DesktopFile> findDesktopFiles(const FileSystem& fs, const std::vector<std::filesystem::path>& folders,
                                          bool subfolders) {
  std::vector<DesktopFile> files;
  std::map<std::string, std::size_t, std::less<>> byId;
  for (std::size_t index = 0; index < folders.size(); ++index) {
    // Without subfolders the walk starts at the depth limit, so no sub-folder is entered.
    eachDesktopFile(fs, folders[index], "", subfolders ? 0 : kMaxFolderDepth,
                    [&](const std::string& id, const std::filesystem::path& path) {
                      // An id already met, in an earlier folder or earlier in this walk, keeps its
                      // first file; this path is only recorded as shadowed.
                      if (const auto known = byId.find(id); known != byId.end()) {
                        files[known->second].shadowed.push_back(path);
                        return;
                      }
                      byId.emplace(id, files.size());
                      files.push_back({id, path, index, {}});
                    });
  }
  return files;
}

std::optional<std::string> readDesktopFile(const FileSystem& fs, const std::filesystem::path& path) {
  const auto resolved = fs.resolve(path);
  if (!resolved) return std::nullopt;
  return readSmallFile(fs, *resolved, kMaxEntryBytes);
}

std::optional<std::filesystem::path> findOnPath(const FileSystem& fs,
                                                const std::vector<std::filesystem::path>& searchPath,
                                                std::string_view name) {
  if (name.empty() || name.find('/') != std::string_view::npos) return std::nullopt;
  for (const auto& folder : searchPath) {
    const auto candidate = folder / name;
    const auto status = fs.status(candidate, FollowLinks::yes);
    // Any one of the owner, group or other execute bits is enough.
    if (status && status->type == FileType::regular && (status->mode & 0111) != 0) return candidate;
  }
  return std::nullopt;
}

std::vector<std::filesystem::path> applicationFolders(const Environment& env) {
  std::vector<std::filesystem::path> folders{env.dataHome() / "applications"};
  for (const auto& folder : env.dataDirectories()) folders.push_back(folder / "applications");
  for (const auto& exports : {env.dataHome() / "flatpak/exports/share/applications",
                              std::filesystem::path("/var/lib/flatpak/exports/share/applications")}) {
    // Compared after normalising, so a $XDG_DATA_DIRS entry written with "." or a doubled "/"
    // still counts as listing the exports folder.
    const bool listed = std::any_of(folders.begin(), folders.end(), [&](const std::filesystem::path& folder) {
      return folder.lexically_normal() == exports;
    });
    if (!listed) folders.push_back(exports);
  }
  return folders;
}

}  // namespace morvantide::platform
