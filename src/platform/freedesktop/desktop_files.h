#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/environment.h"
#include "platform/file_system.h"

namespace morvantide::platform {

// A desktop file as the folders of one kind (applications, autostart) offer it: the first folder
// that has a file of an id decides it, and the files of that id in later folders stand behind it.
struct DesktopFile {
  // The desktop-file id: the path below the folder with "/" made "-" ("kde4-app.desktop").
  std::string id;
  // Where it was found; it may be a link, which is read through.
  std::filesystem::path path;
  // The index of its folder in the list searched.
  std::size_t folder = 0;
  // The files of the same id in the folders after it, in their order.
  std::vector<std::filesystem::path> shadowed;

  bool operator==(const DesktopFile&) const = default;
};

// The desktop files of `folders` ("*.desktop"), one per id, in folder order and within a folder
// in name order. With `subfolders` (application folders) their sub-folders are searched too, a
// few levels deep, links to folders not followed; without (autostart folders) only the top.
std::vector<DesktopFile> findDesktopFiles(const FileSystem& fs, const std::vector<std::filesystem::path>& folders,
                                          bool subfolders);

// The text of a desktop file, links followed, when it is a regular file of at most a megabyte: a
// huge file or a FIFO in a folder other programs write to is passed over instead of read.
std::optional<std::string> readDesktopFile(const FileSystem& fs, const std::filesystem::path& path);

// The executable regular file (links followed) of this name in the first of `searchPath` that has
// one; none for a name with a "/" or when no folder has it.
std::optional<std::filesystem::path> findOnPath(const FileSystem& fs,
                                                const std::vector<std::filesystem::path>& searchPath,
                                                std::string_view name);

// The application folders of the XDG rules, the one that wins first: $XDG_DATA_HOME/applications,
// then each of $XDG_DATA_DIRS; then Flatpak's exported entries, the user's and the system's,
// where $XDG_DATA_DIRS leaves them out (a session started without Flatpak's profile script).
std::vector<std::filesystem::path> applicationFolders(const Environment& env);

}  // namespace morvantide::platform
