#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "engine/cleaning/junk_scan_backend.h"
#include "engine/common/location_profile.h"
#include "engine/common/locations.h"
#include "platform/environment.h"
#include "platform/file_system.h"
#include "platform/freedesktop/mount_table.h"
#include "platform/held_file_probe.h"
#include "platform/trash.h"
#include "platform/tree_walker.h"

namespace morvantide::engine {

// Walks the rows of a layout's junk table (the well-known cache, log, build-product and
// browser-data folders of one home folder, and on request the shared caches and logs and the
// developer caches), measures every candidate that the path gate allows, and moves single items
// to the Trash. Operations are serialized: one scan or clean at a time per scanner.
class JunkScanner final : public JunkScanBackend {
 public:
  // One folder the scan looks at: the whole folder is one item, or each of its entries is. An
  // entry that is one of `claims` (paths below the folder, patterns kept, which other rows reach)
  // is left to them, and one that holds a claim is looked into the same way. With
  // `olderVersionsOnly`, the entries of the newest version the names give are left out. `base` is
  // the base folder the row gives the folder in, where it really lies: a move reaches an item
  // from there down. A folder that no row names but its shape or its mark, or that lies in a cache
  // folder outside the home (`guessed`), is offered only where it holds nothing a user keeps; with `markedOnly` (the entries of a cache folder
  // outside the home), only the folders marked as caches are offered.
  struct CategoryRoot {
    CleanCategory category;
    std::filesystem::path directory;
    bool listChildrenIndividually;
    std::vector<std::filesystem::path> claims = {};
    bool olderVersionsOnly = false;
    std::filesystem::path base = {};
    bool guessed = false;
    bool markedOnly = false;

    bool operator==(const CategoryRoot&) const = default;
  };

  // A reported candidate and the depth (number of components) of the root that found it.
  struct Finding {
    CleanableItem item;
    std::size_t rootDepth;
  };

  // The folders are those of `profile` for the environment's user, read afresh at every scan and
  // clean (the private temporary folder among them); moves go to `trash`. An entry of the
  // temporary folder is offered and moved only while it is idle (TemporaryEntryRule), by what
  // `held` says running programs hold.
  JunkScanner(const platform::FileSystem& fs, const platform::Environment& env, platform::Trash& trash,
              const platform::HeldFileProbe& held, const LocationProfile& profile = macOSLayout());

  // The junk items, largest first; items of equal size keep the order in which they were
  // found. No byte is reported twice (see withoutOverlaps). A stop request, checked before each
  // root and each entry of a listed root, returns what was found so far, sorted the same way.
  std::vector<CleanableItem> scan(bool includeSystemWide = false, bool includeDeep = false,
                                  const CategoryCallback& onCategoryStart = {}, std::stop_token stop = {}) override;

  // Gates and moves each item once, in order; returns the items not moved, in input order.
  // Logs nothing.
  std::vector<CleanableItem> clean(const std::vector<CleanableItem>& items, const CleanRules& rules = {});

  // `blocked` when no scan found the item, the gate refuses the path, a file system is mounted at
  // it or inside it, or it lies in a temporary folder and is not idle (nothing is touched);
  // `skipped` when safe mode keeps it or the entry is no longer the one the scan found (another
  // entry under its name, or it changed); `failed` when the move to the Trash fails (the item
  // stays where it was); `trashed` otherwise.
  CleanOutcome cleanSingle(const CleanableItem& item, const CleanRules& rules) override;
  // cleanSingle for each item, the folders and protected places read once for the batch; the
  // items the gate lets through move to the Trash in batches (see Trash::moveEachToTrash), and
  // each is told once its batch has moved.
  void cleanEach(const std::vector<CleanableItem>& items, const CleanRules& rules, const OutcomeCallback& told) override;

  // The roots a scan walks, in the order of the layout's rows: those of every scan, and those
  // of the system-wide and the deep scans when asked for; a row with patterns gives one root per
  // match; none that is a user folder or lies in one. `temporaryDirectory` none: no
  // temporary-files root.
  std::vector<CategoryRoot> roots(bool includeSystemWide, bool includeDeep,
                                  const std::optional<std::string>& temporaryDirectory) const;

  // Removes overlaps between findings so that no byte is offered twice and no clean trips over
  // an item whose parent it already moved. A path found by several roots keeps the category of
  // the deepest root (the first found among equals). Then an item that contains an item of
  // another category is not offered (the inner items carry the right category and warning),
  // and an item inside an offered item of the same category is folded into it. Order is kept.
  static std::vector<CleanableItem> withoutOverlaps(std::vector<Finding> findings);

 private:
  std::vector<CategoryRoot> roots(bool includeSystemWide, bool includeDeep, const BaseFolders& bases) const;
  // The user folders of the layout, in standard form, but for those that are home itself.
  std::vector<std::filesystem::path> userFolders(const BaseFolders& bases) const;
  // The paths below `folder` that another row or one of `userFolders` names.
  std::vector<std::filesystem::path> claims(const JunkRow& row, const std::filesystem::path& folder,
                                            const BaseFolders& bases,
                                            const std::vector<std::filesystem::path>& userFolders) const;
  // What the gate of a clean judges items by: the folders, the protected places and the area.
  class CleanGate;
  // How many items are judged and moved together at most.
  static constexpr std::size_t kCleanBatch = 512;
  // What the gate says of the item just before its move, `mounts` being the mounts as they were
  // read for its batch: blocked or skipped, or none when it may move.
  std::optional<CleanOutcome> judge(const CleanableItem& item, const CleanRules& rules, const CleanGate& gate,
                                    const std::vector<platform::Mount>& mounts) const;
  // What moving an entry offered as one item with the status `status` frees (see measureTree: a
  // folder's whole tree, a file its own; 0 for a symbolic link, so it is never offered), and the
  // newest modification date in it, from the one walk.
  platform::TreeMeasure itemMeasure(const std::filesystem::path& path, const platform::FileStatus& status) const;

  const std::filesystem::path home_;
  const platform::FileSystem& fs_;
  const platform::Environment& env_;
  platform::Trash& trash_;
  const platform::HeldFileProbe& held_;
  const LocationProfile& profile_;
  std::mutex mutex_;
};

}  // namespace morvantide::engine
