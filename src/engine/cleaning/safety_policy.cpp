/*
 * Path rules that decide what a clean, an uninstall or a storage view may touch, and whether a
 * path is a cache folder by its text, plus a safe-mode filter that drops recently modified items.
 * Each rule first brings the path to standard form and then compares plain text or components.
 */
#include "engine/cleaning/safety_policy.h"

#include <algorithm>
#include <cctype>

#include "platform/paths.h"

namespace morvantide::engine {

namespace SafetyPolicy {

bool isCleanablePath(const std::filesystem::path& url, const std::filesystem::path& home, bool includeSystemWide,
                     const std::optional<std::string>& temporaryDirectory) {
  const std::string path = platform::standardPath(url).string();
  // The never-touch substrings are checked before any allowance, so they win over home, the
  // temporary folder and the system-wide roots.
  for (const auto protectedPart : neverTouchSubstrings) {
    if (path.find(protectedPart) != std::string::npos) return false;
  }
  // Component-wise: a plain prefix test would let /Users/bob2 pass for /Users/bob.
  if (platform::isStrictlyInside(path, home)) return true;
  if (temporaryDirectory && !temporaryDirectory->empty()) {
    const std::string& tmp = *temporaryDirectory;
    // For a temporary folder "/tmp/x/", both "/tmp/x/a" (prefix) and "/tmp/x" (the folder without
    // its slash) pass.
    if (path.starts_with(tmp)) return true;
    if (tmp.back() == '/' && path == tmp.substr(0, tmp.size() - 1)) return true;
  }
  if (includeSystemWide) {
    for (const auto root : systemWideCleanRoots) {
      if (path.starts_with(root)) return true;
    }
  }
  return false;
}

bool isUninstallTarget(const std::filesystem::path& url, const std::filesystem::path& home) {
  const std::string path = platform::standardPath(url).string();
  return path.starts_with("/Applications/") || platform::isStrictlyInside(path, home);
}

bool isStorageContentPath(const std::filesystem::path& url, const std::filesystem::path& home) {
  return platform::isStrictlyInside(url, home);
}

bool isAppCacheNoise(const std::filesystem::path& url) {
  std::string path = platform::standardPathText(url);
  // Lowercased first, so "Caches" and "CACHE" match too.
  std::transform(path.begin(), path.end(), path.begin(), [](unsigned char c) { return std::tolower(c); });
  return path.find("/cache/") != std::string::npos || path.find("/caches/") != std::string::npos ||
         path.ends_with("/cache") || path.ends_with("/caches");
}

}  // namespace SafetyPolicy

namespace SafeModeFilter {

std::vector<CleanableItem> apply(const platform::FileSystem& fs, std::vector<CleanableItem> items, bool enabled,
                                 platform::SystemTime now, std::chrono::duration<double> skipInterval) {
  if (!enabled) return items;
  const auto window = std::chrono::duration_cast<platform::SystemTime::duration>(skipInterval);
  std::erase_if(items, [&](const CleanableItem& item) {
    auto status = fs.status(item.url, platform::FollowLinks::no);
    if (!status) return false;  // an unreadable date never drops an item
    // Only items last modified more than the window before `now` stay: with a one-day window, an
    // item changed an hour ago is dropped and one changed two days ago is kept.
    return !(status->modified + window < now);
  });
  return items;
}

}  // namespace SafeModeFilter

}  // namespace morvantide::engine
