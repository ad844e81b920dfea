#pragma once

#include <filesystem>

#include "platform/environment.h"
#include "platform/file_system.h"
#include "core/result.h"

namespace morvantide::platform {

// The user's Trash: the only place cleaning puts things.
class Trash {
 public:
  virtual ~Trash() = default;
  // Moves the entry (a file, a link as the link, or a folder with its contents) into the Trash
  // and returns where it went. Nothing is ever overwritten; on failure the entry stays where it
  // was and nothing is left behind in the Trash.
  virtual Result<std::filesystem::path> moveToTrash(const std::filesystem::path& path) = 0;
};

// The home Trash of the freedesktop.org Trash specification: $XDG_DATA_HOME/Trash.
std::filesystem::path homeTrashDirectory(const Environment& env);

// The home Trash: `files/` holds the entries, `info/NAME.trashinfo` says where each came from
// and when (local time). The info file is made first with O_EXCL and removed again if the move
// fails; a taken name gets the next free one ("name.2", "name.3", ...); a move across file
// systems fails (nothing is copied).
class FreedesktopTrash final : public Trash {
 public:
  FreedesktopTrash(const FileSystem& fs, const Environment& env);
  Result<std::filesystem::path> moveToTrash(const std::filesystem::path& path) override;

  // The contents of an info file for an item from `originalPath` deleted at `deletedAt`.
  static std::string infoFileContents(const std::filesystem::path& originalPath, const std::tm& deletedAt);

 private:
  const FileSystem& fs_;
  const Environment& env_;
};

}  // namespace morvantide::platform
