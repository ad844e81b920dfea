#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

#include "platform/file_system.h"

namespace morvantide::platform {

// The user's own folders as xdg-user-dirs names them in $XDG_CONFIG_HOME/user-dirs.dirs, in
// the user's language ("Téléchargements", "Видео"). A folder that the file leaves out keeps its
// English name in home; a folder the file sets to home itself is home (xdg-user-dirs writes that
// for a folder the user switched off).
struct UserFolders {
  std::filesystem::path desktop;
  std::filesystem::path documents;
  std::filesystem::path downloads;
  std::filesystem::path pictures;
  std::filesystem::path videos;
  std::filesystem::path music;

  bool operator==(const UserFolders&) const = default;
};

// The file is read up to this length; a longer one is no file xdg-user-dirs wrote.
inline constexpr std::int64_t maxUserDirsFileBytes = 64 * 1024;

// The English names in `home`: Desktop, Documents, Downloads, Pictures, Videos, Music.
UserFolders defaultUserFolders(const std::filesystem::path& home);

// The folders that the text of a user-dirs.dirs file sets, over the defaults. A line is
// KEY="VALUE" as a shell reads it (the quotes may be left out; a backslash keeps the next
// character); the value is "$HOME" followed by nothing or by "/..." (taken below `home`), or an
// absolute path. Comments, other keys and any other value (relative, another variable) are
// passed over; a later line of the same key wins. Paths come out in standard form.
UserFolders parseUserFolders(std::string_view text, const std::filesystem::path& home);

// parseUserFolders of `configHome`/user-dirs.dirs; the defaults when it is missing, unreadable or
// longer than maxUserDirsFileBytes.
UserFolders readUserFolders(const FileSystem& fs, const std::filesystem::path& configHome,
                            const std::filesystem::path& home);

}  // namespace morvantide::platform
