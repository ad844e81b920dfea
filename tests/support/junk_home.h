#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/common/clean_category.h"
#include "support/linux_home.h"

namespace morvantide::testing {

// A Linux home (LinuxHome) holding junk where real applications keep it: browsers of the
// Chromium and Mozilla families (by their names, by their shape, in Flatpaks and Snaps),
// Electron applications, Snap caches, the folders older programs still write, Wine prefixes,
// toolchains and Steam, the caches of applications no row names; beside each, what those
// applications keep that is no junk: profiles, settings, storage, extensions, environments,
// toolchains, game files, chat histories, keys and key rings. Browsers keep two profiles of the
// same names, and one cache's application has an entry in the user's menus.
// Every file is small and dated LinuxHome::age back.
struct JunkHome {
  // One item the junk scan offers: its path below home, its category, whether only a deep scan
  // offers it, and the allocated bytes of the files planted in it.
  struct Junk {
    std::string path;
    engine::CleanCategory category;
    bool deepOnly;
    std::int64_t plantedBytes;
  };

  explicit JunkHome(const std::filesystem::path& home);

  LinuxHome home;
  std::vector<Junk> junk;
  // The files below home that must never be offered nor moved; each holds its own path as text.
  std::vector<std::string> keepers;
  // The application of the items below each folder (a path below home), where users know it by
  // another name than the folder's.
  std::map<std::string, std::string> applications;
  // The entries of the user's application folder: the name the menus show for each id.
  std::map<std::string, std::string> desktopEntries;

 private:
  // Plants a file at `item`/`inside` (`item` itself when `inside` is empty) and counts it to the
  // item, which is added on first use.
  void plant(const std::string& item, const std::string& inside, engine::CleanCategory category, bool deepOnly = false,
             int blocks = 1);
  void keep(const std::string& path);
  void application(const std::string& folder, const std::string& name);
  void desktopEntry(const std::string& id, const std::string& name);
};

}  // namespace morvantide::testing
