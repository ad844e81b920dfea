#include "engine/cleaning/junk_scanner.h"

#include <algorithm>
#include <unordered_map>

#include "engine/common/safety_policy.h"
#include "platform/paths.h"
#include "platform/tree_walker.h"

namespace morvantide::engine {
namespace {

namespace fs = std::filesystem;

std::size_t componentCount(const fs::path& path) {
  const std::string text = path.string();
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '/'));
}

}  // namespace

JunkScanner::JunkScanner(const platform::FileSystem& fs, const platform::Environment& env, platform::Trash& trash)
    : home_(platform::standardPath(env.homeDirectory())), fs_(fs), env_(env), trash_(trash) {}

std::vector<JunkScanner::CategoryRoot> JunkScanner::browserRoots(const fs::path& library) const {
  using enum CleanCategory;
  std::vector<CategoryRoot> roots{
      {browserData, library / "Caches/com.apple.Safari", false},
      {browserData, library / "Safari/LocalStorage", true},
      {browserData, library / "Caches/com.apple.Safari/WebKitCache", false},
      {browserData, library / "Caches/Google/Chrome", true},
      {browserData, library / "Application Support/Google/Chrome/Default/Service Worker/CacheStorage", true},
      {browserData, library / "Caches/Microsoft Edge", true},
  };
  // Every entry of the profiles folder, whatever its kind, hidden ones included; a profiles
  // folder that cannot be listed adds nothing.
  const auto profiles = library / "Application Support/Firefox/Profiles";
  if (auto entries = fs_.list(profiles)) {
    for (const auto& entry : *entries) roots.push_back({browserData, profiles / entry.name / "cache2", false});
  }
  return roots;
}

std::vector<JunkScanner::CategoryRoot> JunkScanner::roots(bool includeSystemWide, bool includeDeep,
                                                          const std::optional<std::string>& temporaryDirectory) const {
  using enum CleanCategory;
  const auto& home = home_;
  const auto library = home / "Library";
  std::vector<CategoryRoot> roots{
      {userCaches, library / "Caches", true},
      {userLogs, library / "Logs", true},
      {xcodeDerivedData, library / "Developer/Xcode/DerivedData", true},
      {xcodeArchives, library / "Developer/Xcode/Archives", true},
      {packageManagerCaches, home / ".npm/_cacache", false},
      {packageManagerCaches, library / "Caches/Homebrew", false},
      {packageManagerCaches, home / ".cache/pip", false},
  };
  if (const auto folder = SafetyPolicy::usableTemporaryFolder(temporaryDirectory)) {
    roots.push_back({tempFiles, *folder, true});
  }
  const auto browser = browserRoots(library);
  roots.insert(roots.end(), browser.begin(), browser.end());
  if (includeSystemWide) {
    for (const auto root : SafetyPolicy::systemWideCleanRoots) {
      const bool logs = root.find("Logs") != std::string_view::npos;
      roots.push_back({logs ? userLogs : userCaches, fs::path(root), true});
    }
  }
  if (includeDeep) {
    const std::vector<CategoryRoot> deep{
        {packageManagerCaches, home / ".cache/yarn", false},
        {packageManagerCaches, library / "Caches/CocoaPods", false},
        {packageManagerCaches, home / ".gradle/caches", false},
        {packageManagerCaches, library / "Caches/org.swift.swiftpm", false},
        {xcodeDerivedData, library / "Developer/CoreSimulator/Caches", true},
        {xcodeDerivedData, library / "Developer/Xcode/iOS DeviceSupport", true},
        {packageManagerCaches, home / ".android/cache", false},
        {packageManagerCaches, library / "Application Support/Code/Cache", false},
        {packageManagerCaches, library / "Application Support/Code/CachedData", false},
        {packageManagerCaches, library / "Application Support/Cursor/Cache", false},
    };
    roots.insert(roots.end(), deep.begin(), deep.end());
  }
  return roots;
}

std::int64_t JunkScanner::itemSize(const fs::path& path) const {
  // A link is never junk in itself, wherever it points: from 60 bytes of target text on it takes
  // a block of its own, and would otherwise be offered for its own size. Inside an offered
  // folder a link counts as the link and moves with the folder.
  auto status = fs_.status(path, platform::FollowLinks::no);
  if (!status || status->type == platform::FileType::symlink) return 0;
  if (status->type != platform::FileType::directory) return status->allocatedSize;
  return platform::allocatedTreeSize(fs_, path).bytes;
}

std::vector<CleanableItem> JunkScanner::scan(bool includeSystemWide, bool includeDeep,
                                             const CategoryCallback& onCategoryStart, std::stop_token stop) {
  std::lock_guard lock(mutex_);
  // Read once per scan: the roots and every gate question of this scan use the same folder.
  const auto temporary = env_.temporaryDirectory();
  const auto allowed = [&](const fs::path& path) {
    return SafetyPolicy::isCleanableLocation(fs_, path, home_, includeSystemWide, temporary);
  };
  // Several roots reach the same folder (Caches/Homebrew is also a child of Caches): measure it
  // once.
  std::unordered_map<std::string, std::int64_t> measured;
  const auto sizeOf = [&](const fs::path& path) {
    const auto [it, inserted] = measured.try_emplace(path.string(), 0);
    if (inserted) it->second = itemSize(path);
    return it->second;
  };

  std::vector<Finding> findings;
  bool stopped = false;
  for (const auto& root : roots(includeSystemWide, includeDeep, temporary)) {
    if (stop.stop_requested()) break;
    if (!allowed(root.directory)) continue;
    if (onCategoryStart) onCategoryStart(root.category);
    if (!platform::exists(fs_, root.directory)) continue;
    const std::size_t depth = componentCount(root.directory);
    if (!root.listChildrenIndividually) {
      if (const auto size = sizeOf(root.directory); size >= 1) {
        findings.push_back({CleanableItem(root.directory, root.category, size), depth});
      }
      continue;
    }
    auto entries = fs_.list(root.directory);
    if (!entries) continue;  // an unreadable folder counts as empty
    for (const auto& entry : *entries) {
      if (stop.stop_requested()) {
        stopped = true;
        break;
      }
      if (platform::isHiddenName(entry.name)) continue;
      const auto path = root.directory / entry.name;
      if (!allowed(path)) continue;
      if (const auto size = sizeOf(path); size >= 1) findings.push_back({CleanableItem(path, root.category, size), depth});
    }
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

CleanOutcome JunkScanner::cleanOne(const CleanableItem& item, bool includeSystemWide) const {
  // The gate judges the standard form of the path, so exactly that path is moved.
  const auto path = platform::standardPath(item.url);
  if (!SafetyPolicy::isCleanableLocation(fs_, path, home_, includeSystemWide, env_.temporaryDirectory())) {
    return CleanOutcome::blocked;
  }
  return trash_.moveToTrash(path) ? CleanOutcome::trashed : CleanOutcome::failed;
}

CleanOutcome JunkScanner::cleanSingle(const CleanableItem& item, bool includeSystemWide) {
  std::lock_guard lock(mutex_);
  return cleanOne(item, includeSystemWide);
}

std::vector<CleanableItem> JunkScanner::clean(const std::vector<CleanableItem>& items, bool includeSystemWide) {
  std::lock_guard lock(mutex_);
  std::vector<CleanableItem> notMoved;
  for (const auto& item : uniqueItems(items)) {
    if (cleanOne(item, includeSystemWide) != CleanOutcome::trashed) notMoved.push_back(item);
  }
  return notMoved;
}

}  // namespace morvantide::engine
