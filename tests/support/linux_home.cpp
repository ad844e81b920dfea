/*
 * Builds the home that the header describes. The constructor derives every folder from `home`,
 * writes `user-dirs.dirs` with the French names, and creates the folders. `file` plants a sized
 * file and then backdates it. `backdate` climbs from a path to home, dating each step on the way.
 */
#include "support/linux_home.h"

#include "support/temp_dir.h"

namespace morvantide::testing {

LinuxHome::LinuxHome(const std::filesystem::path& home)
    : home(home),
      cache(home / ".cache"),
      config(home / ".config"),
      data(home / ".local/share"),
      state(home / ".local/state"),
      desktop(home / "Bureau"),
      documents(home / "Documents"),
      downloads(home / "T\u00e9l\u00e9chargements"),
      pictures(home / "Pictures"),
      videos(home / "Vid\u00e9os") {
  writeFile(config / "user-dirs.dirs",
            "# This file is written by xdg-user-dirs-update\n"
            "# If you want to change or add directories, just edit the line you're\n"
            "# interested in. All local changes will be retained on the next run.\n"
            "XDG_DESKTOP_DIR=\"$HOME/Bureau\"\n"
            "XDG_DOWNLOAD_DIR=\"$HOME/T\u00e9l\u00e9chargements\"\n"
            "XDG_TEMPLATES_DIR=\"$HOME/Mod\u00e8les\"\n"
            "XDG_PUBLICSHARE_DIR=\"$HOME/Public\"\n"
            "XDG_DOCUMENTS_DIR=\"$HOME/Documents\"\n"
            "XDG_MUSIC_DIR=\"$HOME/\"\n"
            "XDG_VIDEOS_DIR=\"$HOME/Vid\u00e9os\"\n");
  for (const auto& folder : {cache, data, state, desktop, documents, downloads, pictures, videos}) makeDirectory(folder);
}

std::int64_t LinuxHome::file(const std::filesystem::path& path, int blocks) const {
  // Widening to 64 bits before multiplying keeps large block counts from overflowing `int`; one
  // block is 4096 bytes.
  writeFileOfSize(path, std::int64_t{blocks} * 4096);
  backdate(path);
  // The allocated size is measured rather than assumed, since the file system decides what 4096
  // written bytes occupy.
  return allocatedSize(path);
}

void LinuxHome::backdate(const std::filesystem::path& path) const {
  const auto then = std::chrono::system_clock::now() - age;
  // The trailing slash stops the climb before `home` itself and keeps a sibling such as `/t/h2`
  // from matching `/t/h`. For path `/t/h/.cache/a/f`, the loop dates `f`, `a` and `.cache`, then
  // stops at `/t/h`.
  const std::string inside = home.string() + "/";
  for (auto at = path; at.string().starts_with(inside); at = at.parent_path()) setAccessAndModificationTime(at, then);
}

}  // namespace morvantide::testing
