#include "engine/cleaning/junk_scanner.h"

#include <fnmatch.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <span>
#include <unordered_map>

#include "engine/cleaning/temporary_entry_rule.h"
#include "engine/common/kept_files.h"
#include "engine/common/never_touch_list.h"
#include "engine/common/safety_policy.h"
#include "platform/freedesktop/mount_table.h"
#include "platform/paths.h"
#include "platform/resolved_folders.h"
#include "platform/tree_walker.h"

namespace morvantide::engine {
namespace {

namespace fs = std::filesystem;

std::size_t componentCount(const fs::path& path) {
  const std::string text = path.string();
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '/'));
}

// True when a file system is mounted inside the entry that really lies at `physical` (a FUSE or
// network mount, a bind mount of a data disk) or, unless `inside`, at it: what lies there belongs
// to that file system, not to the cache, and the entry's move would take it along into the Trash.
bool holdsMountPointAt(const std::vector<platform::Mount>& mounts, const fs::path& physical, bool inside = false) {
  return std::any_of(mounts.begin(), mounts.end(), [&](const platform::Mount& mount) {
    return inside ? platform::isStrictlyInside(mount.mountPoint, physical)
                  : platform::isSameOrInside(mount.mountPoint, physical);
  });
}

// holdsMountPointAt for the entry at `path`, wherever it really lies.
bool holdsMountPoint(const platform::FileSystem& fs, const std::vector<platform::Mount>& mounts, const fs::path& path,
                     bool inside = false) {
  return holdsMountPointAt(mounts, platform::physicalPath(fs, path), inside);
}

// The private temporary folder as the gate takes it, with its trailing "/".
std::optional<std::string> temporaryDirectoryText(const BaseFolders& bases) {
  if (!bases.temporary) return std::nullopt;
  return bases.temporary->string() + "/";
}

// The private temporary folder as it is named and where it really lies.
struct TemporaryFolder {
  fs::path named;
  fs::path located;

  static std::optional<TemporaryFolder> of(const platform::FileSystem& fs, const BaseFolders& bases) {
    if (!bases.temporary) return std::nullopt;
    return TemporaryFolder{*bases.temporary, platform::resolvedPath(fs, *bases.temporary)};
  }

  // True when `path`, which really lies at `physical`, lies in the folder by its name or its place.
  bool holds(const fs::path& path, const fs::path& physical) const {
    return platform::isStrictlyInside(path, named) || platform::isStrictlyInside(physical, located);
  }
  // True when the entries of `folder` lie in the folder: it is the folder or lies in it.
  bool holdsEntriesOf(const platform::FileSystem& fs, const fs::path& folder) const {
    return platform::isSameOrInside(folder, named) || platform::isSameOrInside(platform::resolvedPath(fs, folder), located);
  }
};

// True when `pattern` (an absolute path whose components may be patterns) names something
// strictly below `path`.
bool namesSomethingBelow(const fs::path& pattern, const fs::path& path) {
  auto at = pattern.begin();
  for (const auto& part : path) {
    if (at == pattern.end()) return false;
    const auto component = at->string();
    if (isPattern(component) ? ::fnmatch(component.c_str(), part.c_str(), 0) != 0 : component != part.string()) {
      return false;
    }
    ++at;
  }
  return at != pattern.end();
}

// `path` as a pattern that names it alone: a user folder called "Notes [old]" is no pattern.
fs::path literalPattern(const fs::path& path) {
  std::string text;
  for (const char c : path.native()) {
    if (c == '*' || c == '?' || c == '[') {
      text += '[';
      text += c;
      text += ']';
    } else {
      text += c;
    }
  }
  return text;
}

// The numbers a name gives its version ("gradle-8.10.2-bin": 8, 10, 2).
std::vector<unsigned long> versionOf(const std::string& name) {
  std::vector<unsigned long> numbers;
  for (std::size_t at = 0; at < name.size();) {
    if (!std::isdigit(static_cast<unsigned char>(name[at]))) {
      ++at;
      continue;
    }
    const auto end = name.find_first_not_of("0123456789", at);
    numbers.push_back(std::stoul(name.substr(at, std::min(end, name.size()) - at).substr(0, 9)));
    at = std::min(end, name.size());
  }
  return numbers;
}

// The path of `path` below `base` (which is it or holds it): empty for the base itself.
fs::path belowBase(const fs::path& path, const fs::path& base) {
  return path == base ? fs::path() : path.lexically_relative(base);
}

// True when the row's folder is reached from its base folder without a link or a mount on the
// way, itself no mount point: what lies across a mount is another file system's, whatever the
// row calls the folder (a bind mount of the user's documents at a Wine prefix's Temp).
bool reachedWithinItsBase(const platform::FileSystem& fs, const JunkScanner::CategoryRoot& root) {
  const auto base = fs.openFolder(platform::resolvedPath(fs, root.base));
  if (!base || root.directory == root.base) return base.ok();
  // A row may name a file: its folder is reached, and then the entry is looked at.
  const auto folder = fs.openFolderIn(*base, belowBase(root.directory.parent_path(), root.base));
  const auto status = folder ? fs.statusIn(*folder, root.directory.filename()) : Result<platform::FileStatus>(folder.error());
  return status && !status->mountRoot;
}

// True for an entry of a folder of temporary files: programs work there while they run.
bool isTemporaryEntry(CleanCategory category) { return category == CleanCategory::tempFiles; }

}  // namespace

JunkScanner::JunkScanner(const platform::FileSystem& fs, const platform::Environment& env, platform::Trash& trash,
                         const platform::HeldFileProbe& held, const LocationProfile& profile)
    : home_(platform::standardPath(env.homeDirectory())),
      fs_(fs),
      env_(env),
      trash_(trash),
      held_(held),
      profile_(profile) {}


std::vector<fs::path> JunkScanner::userFolders(const BaseFolders& bases) const {
  std::vector<Location> locations{profile_.downloads, profile_.desktop};
  locations.insert(locations.end(), profile_.contentFolders.begin(), profile_.contentFolders.end());
  std::vector<fs::path> folders;
  for (const auto& location : locations) {
    auto located = locate(bases, location);
    if (located && platform::standardPath(*located) != bases.home) folders.push_back(platform::standardPath(*located));
  }
  return folders;
}

std::vector<fs::path> JunkScanner::claims(const JunkRow& row, const fs::path& folder, const BaseFolders& bases,
                                          const std::vector<fs::path>& userFolders) const {
  std::vector<fs::path> paths;
  for (const auto& folder : userFolders) paths.push_back(literalPattern(folder));
  for (const auto& other : profile_.junk) {
    if (&other == &row) continue;
    for (const auto& located : locateAll(bases, other.location)) paths.push_back(platform::standardPath(located));
  }
  std::vector<fs::path> below;
  for (auto& path : paths) {
    if (namesSomethingBelow(path, folder) && std::find(below.begin(), below.end(), path) == below.end()) {
      below.push_back(std::move(path));
    }
  }
  return below;
}

std::vector<JunkScanner::CategoryRoot> JunkScanner::roots(bool includeSystemWide, bool includeDeep,
                                                          const BaseFolders& bases) const {
  const auto users = userFolders(bases);
  const auto inUserFolder = [&](const fs::path& directory) {
    return std::any_of(users.begin(), users.end(), [&](const fs::path& user) { return platform::isSameOrInside(directory, user); });
  };
  std::vector<CategoryRoot> roots;
  for (const auto& row : profile_.junk) {
    if ((row.scope == RowScope::systemWide && !includeSystemWide) || (row.scope == RowScope::deep && !includeDeep)) {
      continue;
    }
    const auto folders = bases.folders(row.location.base);
    for (auto& directory : expand(fs_, bases, row.location)) {
      // A cache folder set to a user folder (or into one) would offer the user's own files.
      if (inUserFolder(directory)) continue;
      // What a row names below its base folder is the application's only where no link leads
      // there: Wine links a prefix's folders into the user's, a user links a Snap's revision or
      // Steam's shader cache to another disk or folder.
      const auto base = std::find_if(folders.begin(), folders.end(),
                                     [&](const fs::path& folder) { return platform::isSameOrInside(directory, folder); });
      if (base == folders.end() || reachedThroughLink(fs_, *base, directory)) continue;
      // A download is junk once its program has marked it unpacked, and not before.
      if (!row.doneMark.empty()) {
        const auto mark = fs_.status(directory.native() + row.doneMark, platform::FollowLinks::no);
        if (!mark || mark->type != platform::FileType::regular) continue;
      }
      auto claimed = row.mode == ItemMode::unclaimedChildren ? claims(row, directory, bases, users)
                                                             : std::vector<fs::path>{};
      // Outside the home a cache folder's entries are caches only where they say so: the folder is
      // only what the user set, and an application's own folder there may be anything. A folder
      // there that carries a row's name may be the user's as well (a data disk's "composer" of
      // scores): it is judged by what it holds, as a folder found by its shape is.
      const auto outside = [&](bool itself) {
        return std::any_of(bases.elsewhere.begin(), bases.elsewhere.end(), [&](const ElsewhereFolder& place) {
          return itself ? place.path == directory : platform::isSameOrInside(directory, place.path);
        });
      };
      const bool markedOnly = row.mode == ItemMode::unclaimedChildren && outside(true);
      const bool outsideHome = outside(false);
      const bool guessed = outsideHome || row.location.base == BaseFolder::applicationCaches;
      roots.push_back({row.category, std::move(directory), row.mode != ItemMode::whole, std::move(claimed),
                       row.mode == ItemMode::olderVersions, platform::standardPath(*base), guessed, markedOnly});
    }
  }
  return roots;
}

std::vector<JunkScanner::CategoryRoot> JunkScanner::roots(bool includeSystemWide, bool includeDeep,
                                                          const std::optional<std::string>& temporaryDirectory) const {
  auto bases = BaseFolders::of(fs_, env_, profile_);
  bases.temporary = SafetyPolicy::usableTemporaryFolder(temporaryDirectory);
  return roots(includeSystemWide, includeDeep, bases);
}

platform::TreeMeasure JunkScanner::itemMeasure(const fs::path& path, const platform::FileStatus& status) const {
  // A link is never junk in itself, wherever it points: from 60 bytes of target text on it takes
  // a block of its own, and would otherwise be offered for its own size. Inside an offered
  // folder a link counts as the link and moves with the folder.
  if (status.type == platform::FileType::symlink) return {.bytes = 0, .newestModified = status.modified};
  return platform::measureTree(fs_, path, status);
}

std::vector<CleanableItem> JunkScanner::scan(bool includeSystemWide, bool includeDeep,
                                             const CategoryCallback& onCategoryStart, std::stop_token stop) {
  std::lock_guard lock(mutex_);
  // Read once per scan: the roots and every gate question of this scan use the same folders.
  const auto bases = BaseFolders::of(fs_, env_, profile_);
  const NeverTouchList neverTouch(profile_, bases, fs_);
  // Where a folder really lies is asked once for a root's own checks and once for the entries
  // listed from each folder.
  platform::ResolvedFolders folders(fs_);
  const SafetyPolicy::CleanableArea area(fs_, home_, includeSystemWide, temporaryDirectoryText(bases), neverTouch,
                                         bases.elsewherePlaces(), &folders);
  // Several roots reach the same folder (Caches/Homebrew is also a child of Caches): measure it
  // once.
  std::unordered_map<std::string, platform::TreeMeasure> measured;
  const auto measureOf = [&](const fs::path& path, const platform::FileStatus& status) {
    const auto [it, inserted] = measured.try_emplace(path.string());
    if (inserted) it->second = itemMeasure(path, status);
    return it->second;
  };
  // What programs hold is read once, when the first temporary entry is met.
  const auto temporaryFolder = TemporaryFolder::of(fs_, bases);
  std::optional<std::set<platform::FileId>> held;
  const auto now = env_.now();
  const auto isIdle = [&](const fs::path& path) {
    if (!held) held = held_.heldFiles();
    return TemporaryEntryRule::isIdle(fs_, path, now, *held);
  };
  const auto mounts = platform::readMounts(fs_, platform::kMountInfoFile);
  std::vector<Finding> findings;
  // `base` is where the root's base folder really lies, resolved once for all its entries.
  const auto offer = [&](const fs::path& path, const CategoryRoot& root, const fs::path& base, std::size_t depth,
                         bool inTemporary) {
    const auto located = area.wholeLocation(path);
    if (!located || holdsMountPointAt(mounts, *located) || (inTemporary && !isIdle(path))) return;
    if (root.guessed && mayHoldKept(fs_, path, kNoCacheHolds, stop)) return;
    // What the item is as it is shown: a clean moves this very entry or nothing.
    const auto status = fs_.status(path, platform::FollowLinks::no);
    if (!status) return;
    if (const auto measure = measureOf(path, *status); measure.bytes >= 1) {
      CleanableItem item(path, root.category, measure.bytes);
      item.newestModified = measure.newestModified;
      item.seenWhole = measure.seenWhole;
      const auto below = belowBase(path, root.base);
      // A row that offers its base folder whole reaches it from the folder that holds it.
      item.shown = below.empty() ? platform::ShownEntry{base.parent_path(), base.filename(), {}}
                                 : platform::ShownEntry{base, below, {}};
      item.shown->identity = platform::EntryIdentity::of(*status);
      findings.push_back({std::move(item), depth});
    }
  };

  bool stopped = false;
  for (const auto& root : roots(includeSystemWide, includeDeep, bases)) {
    if (stop.stop_requested()) break;
    folders.forget();
    if (!area.allowsListing(root.directory)) continue;
    if (onCategoryStart) onCategoryStart(root.category);
    if (!platform::exists(fs_, root.directory)) continue;
    // A row's folder that is a mount point, lies across one or holds one offers nothing of it.
    // (The base folder itself may be a mount of its own: a cache folder on a RAM disk.)
    if (!reachedWithinItsBase(fs_, root) || holdsMountPoint(fs_, mounts, root.directory, true)) continue;
    const std::size_t depth = componentCount(root.directory);
    const auto base = platform::resolvedPath(fs_, root.base);
    if (!root.listChildrenIndividually) {
      offer(root.directory, root, base, depth,
            isTemporaryEntry(root.category) ||
                (temporaryFolder && temporaryFolder->holds(root.directory, platform::physicalPath(fs_, root.directory))));
      continue;
    }
    const bool temporaryEntries = isTemporaryEntry(root.category) ||
                                  (temporaryFolder && temporaryFolder->holdsEntriesOf(fs_, root.directory));
    // Each visible entry of `folder`; a claimed one is left to its row, one holding a claim is
    // looked into. An unreadable folder counts as empty.
    const auto offerEntries = [&](const fs::path& folder, auto&& self) -> void {
      auto entries = fs_.list(folder);
      if (!entries) return;
      folders.forget();
      std::optional<std::vector<unsigned long>> newest;
      if (root.olderVersionsOnly) {
        for (const auto& entry : *entries) {
          if (!platform::isHiddenName(entry.name)) newest = std::max(newest.value_or(std::vector<unsigned long>{}), versionOf(entry.name));
        }
      }
      for (const auto& entry : *entries) {
        if (stopped || stop.stop_requested()) {
          stopped = true;
          return;
        }
        if (platform::isHiddenName(entry.name) || (newest && versionOf(entry.name) == *newest)) continue;
        const auto path = folder / entry.name;
        const auto claimed = [&](bool below) {
          return std::any_of(root.claims.begin(), root.claims.end(), [&](const fs::path& claim) {
            return below ? namesSomethingBelow(claim, path) : isSameOrInsidePattern(path, claim);
          });
        };
        if (claimed(false)) continue;
        // Only a real folder is looked into. A file holds nothing another row names, whatever a
        // pattern's name might match, and is offered as itself; a link holds nothing of the
        // cache's and is never offered.
        if (claimed(true)) {
          const auto status = fs_.status(path, platform::FollowLinks::no);
          if (status && status->type == platform::FileType::directory) {
            self(path, self);
            continue;
          }
        }
        if (root.markedOnly && !isMarkedCache(fs_, path)) continue;
        offer(path, root, base, depth, temporaryEntries);
      }
    };
    offerEntries(root.directory, offerEntries);
    if (stopped) break;
  }

  auto items = withoutOverlaps(std::move(findings));
  sortLargestFirst(items);
  return items;
}

std::vector<CleanableItem> JunkScanner::withoutOverlaps(std::vector<Finding> findings) {
  const std::size_t n = findings.size();
  std::vector<bool> dropped(n, false);

  // One finding per path: the deepest root's category wins, the first found among equals.
  std::unordered_map<std::string, std::size_t> byPath;
  for (std::size_t i = 0; i < n; ++i) {
    const auto [it, inserted] = byPath.try_emplace(platform::standardPath(findings[i].item.url).string(), i);
    if (inserted) continue;
    std::size_t& kept = it->second;
    if (findings[i].rootDepth > findings[kept].rootDepth) {
      dropped[kept] = true;
      kept = i;
    } else {
      dropped[i] = true;
    }
  }

  // Component-wise order puts every path right after its ancestors ("a", "a/b", "a-b"), so a
  // stack of the open ancestors finds each nesting in one pass.
  std::vector<std::size_t> order;
  for (std::size_t i = 0; i < n; ++i) {
    if (!dropped[i]) order.push_back(i);
  }
  std::vector<fs::path> paths(n);
  for (const auto i : order) paths[i] = platform::standardPath(findings[i].item.url);
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return paths[a] < paths[b]; });

  const auto forEachNesting = [&](const std::vector<std::size_t>& sorted, auto&& visit) {
    std::vector<std::size_t> open;
    for (const auto i : sorted) {
      while (!open.empty() && !platform::isStrictlyInside(paths[i], paths[open.back()])) open.pop_back();
      visit(i, open);
      open.push_back(i);
    }
  };

  // An item holding an item of another category is not offered: the inner items are.
  std::vector<bool> holdsOtherCategory(n, false);
  forEachNesting(order, [&](std::size_t inner, const std::vector<std::size_t>& outers) {
    for (const auto outer : outers) {
      if (findings[outer].item.category != findings[inner].item.category) holdsOtherCategory[outer] = true;
    }
  });
  std::vector<std::size_t> offered;
  for (const auto i : order) {
    if (holdsOtherCategory[i]) {
      dropped[i] = true;
    } else {
      offered.push_back(i);
    }
  }
  // What is left inside an offered item has that item's category: the outer item holds it.
  forEachNesting(offered, [&](std::size_t inner, const std::vector<std::size_t>& outers) {
    if (!outers.empty()) dropped[inner] = true;
  });

  std::vector<CleanableItem> items;
  for (std::size_t i = 0; i < n; ++i) {
    if (!dropped[i]) items.push_back(std::move(findings[i].item));
  }
  return items;
}

// Read once for a clean: what the gate judges each item by. Where a folder really lies is asked
// once a batch for all the items in it; their moves reach each one without following a link.
class JunkScanner::CleanGate {
 public:
  CleanGate(const JunkScanner& scanner, const CleanRules& rules)
      : folders(scanner.fs_),
        bases(BaseFolders::of(scanner.fs_, scanner.env_, scanner.profile_)),
        neverTouch(scanner.profile_, bases, scanner.fs_),
        area(scanner.fs_, scanner.home_, rules.includeSystemWide, temporaryDirectoryText(bases), neverTouch,
             bases.elsewherePlaces(), &folders),
        temporaryFolder(TemporaryFolder::of(scanner.fs_, bases)) {
    // A cache or state folder that is not used offers nothing, whatever an earlier scan found there.
    for (const auto& folder : bases.unused) {
      if (folder.base == BaseFolder::cache || folder.base == BaseFolder::state) {
        unused.push_back({folder.path, folders.folder(folder.path)});
      }
    }
  }
  CleanGate(const CleanGate&) = delete;
  CleanGate& operator=(const CleanGate&) = delete;

  // True when the item lies in a cache or state folder that is not used, by its name or its place.
  bool inUnusedFolder(const fs::path& path, const fs::path& place) const {
    return std::any_of(unused.begin(), unused.end(), [&](const auto& folder) {
      return platform::isSameOrInside(path, folder.first) || platform::isSameOrInside(place, folder.second);
    });
  }

  // Declared first: the area resolves through it.
  mutable platform::ResolvedFolders folders;
  const BaseFolders bases;
  const NeverTouchList neverTouch;
  const SafetyPolicy::CleanableArea area;
  const std::optional<TemporaryFolder> temporaryFolder;
  // Each unused folder as named and where it really lies.
  std::vector<std::pair<fs::path, fs::path>> unused;
};

std::optional<CleanOutcome> JunkScanner::judge(const CleanableItem& item, const CleanRules& rules,
                                               const CleanGate& gate, const std::vector<platform::Mount>& mounts) const {
  // Only what a scan showed moves, and only as the scan found it.
  if (!item.shown) return CleanOutcome::blocked;
  const auto& shown = *item.shown;
  const auto path = platform::standardPath(item.url);
  // The gate judges the item by the name it was shown with and the place that is moved.
  const auto place = platform::standardPath(shown.path());
  // Where each really lies, when the area allows it whole; mostly the name is the place.
  const auto named = gate.area.wholeLocation(path);
  const auto located = place == path ? named : gate.area.wholeLocation(place);
  // A browser's profile by what it holds, whatever the browser calls its folder. Only a folder
  // holds one, and the move takes the entry only while it is still the folder shown.
  if (!named || !located || gate.inUnusedFolder(path, place) ||
      (shown.identity.type == platform::FileType::directory &&
       folderHoldsBrowserProfile(fs_, place, profile_.browserProfileMarkers)) ||
      holdsMountPointAt(mounts, *located)) {
    return CleanOutcome::blocked;
  }
  // Safe mode asks again at the move, of everything in a folder: the setting may have changed
  // since the list was shown, and an application may have written into the folder since.
  if (rules.safeMode && SafeModeFilter::keepsAtClean(fs_, item, env_.now())) return CleanOutcome::skipped;
  // A temporary entry may have come into use since the scan offered it.
  if ((isTemporaryEntry(item.category) || (gate.temporaryFolder && gate.temporaryFolder->holds(path, *named))) &&
      !TemporaryEntryRule::isIdle(fs_, place, env_.now(), held_.heldFiles())) {
    return CleanOutcome::blocked;
  }
  return std::nullopt;
}

CleanOutcome JunkScanner::cleanSingle(const CleanableItem& item, const CleanRules& rules) {
  std::lock_guard lock(mutex_);
  const auto mounts = platform::readMounts(fs_, platform::kMountInfoFile);
  if (const auto judged = judge(item, rules, CleanGate(*this, rules), mounts)) return *judged;
  // The very entry the scan found, reached from its base folder down, or nothing.
  return outcomeOfMove(trash_.moveToTrash(*item.shown));
}

void JunkScanner::cleanEach(const std::vector<CleanableItem>& items, const CleanRules& rules,
                            const OutcomeCallback& told) {
  std::optional<CleanGate> gate;
  for (std::size_t first = 0; first < items.size(); first += kCleanBatch) {
    const auto batch = std::span(items).subspan(first, std::min(kCleanBatch, items.size() - first));
    std::vector<std::optional<CleanOutcome>> outcomes(batch.size());
    std::vector<std::optional<MoveFailureReason>> reasons(batch.size());
    // Each item is told of in order, as soon as its move is done.
    std::size_t toldUpTo = 0;
    const auto tellDecided = [&] {
      for (; toldUpTo < batch.size() && outcomes[toldUpTo]; ++toldUpTo) {
        told(batch[toldUpTo], *outcomes[toldUpTo], reasons[toldUpTo]);
      }
    };
    // Held batch by batch, so that a scan may run between two of them.
    std::lock_guard lock(mutex_);
    if (!gate) gate.emplace(*this, rules);
    // What the gate learnt of the items' folders holds for one batch.
    gate->folders.forget();
    // Read for each batch, whose moves follow its judgement at once.
    const auto mounts = platform::readMounts(fs_, platform::kMountInfoFile);
    // The items the gate lets through move together, each the very entry the scan found.
    std::vector<platform::ShownEntry> moving;
    std::vector<std::size_t> movingItems;
    for (std::size_t i = 0; i < batch.size(); ++i) {
      outcomes[i] = judge(batch[i], rules, *gate, mounts);
      if (outcomes[i]) continue;
      moving.push_back(*batch[i].shown);
      movingItems.push_back(i);
    }
    tellDecided();
    trash_.moveEachToTrash(moving, [&](std::size_t index, const Result<fs::path>& moved) {
      const auto item = movingItems[index];
      outcomes[item] = outcomeOfMove(moved);
      if (outcomes[item] == CleanOutcome::failed) reasons[item] = failureReasonOf(moved.error(), fs_, env_, moving[index]);
      tellDecided();
    });
    tellDecided();
  }
}

std::vector<CleanableItem> JunkScanner::clean(const std::vector<CleanableItem>& items, const CleanRules& rules) {
  std::vector<CleanableItem> notMoved;
  cleanEach(uniqueItems(items), rules, [&notMoved](const CleanableItem& item, CleanOutcome outcome, auto) {
    if (outcome != CleanOutcome::trashed) notMoved.push_back(item);
  });
  return notMoved;
}

}  // namespace morvantide::engine
