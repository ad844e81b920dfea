#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>

namespace morvantide::testing {

// A small home in the Linux layout, built in `home`: the XDG folders at their defaults, and the
// user folders as a French desktop names them in ~/.config/user-dirs.dirs, written the way
// xdg-user-dirs writes it: Bureau, Documents, Téléchargements, Vidéos, Pictures left to its
// English name (no line for it), and Music switched off (set to home itself). Tests plant the
// files they need with `file`, dated three days back from the real clock: a test sets its
// environment's clock to the real one.
struct LinuxHome {
  explicit LinuxHome(const std::filesystem::path& home);

  std::filesystem::path home;
  std::filesystem::path cache;
  std::filesystem::path config;
  std::filesystem::path data;
  std::filesystem::path state;
  std::filesystem::path desktop;
  std::filesystem::path documents;
  std::filesystem::path downloads;
  std::filesystem::path pictures;
  std::filesystem::path videos;

  // How old `file` makes what it plants.
  static constexpr std::chrono::hours age{72};

  // A file of `blocks` pages of 4 KiB at `path`, with the folders made for it; the file and
  // every folder between home and it dated `age` back. Returns the file's allocated size.
  std::int64_t file(const std::filesystem::path& path, int blocks = 1) const;
  // Dates `path` and every folder between home and it `age` back.
  void backdate(const std::filesystem::path& path) const;
};

}  // namespace morvantide::testing
