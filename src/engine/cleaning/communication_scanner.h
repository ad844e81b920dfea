#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <stop_token>
#include <vector>

#include "engine/common/cleanable_item.h"
#include "platform/environment.h"
#include "platform/file_system.h"

namespace morvantide::engine {

// Finds large files kept by the Mail app and old, large files at the top of Downloads. Only
// reads: it never moves anything. Only regular files are reported, and no symbolic link is
// followed (a link would show its target's size, while moving it frees nothing). Calls on one
// instance run one at a time.
class CommunicationScanner {
 public:
  static constexpr std::int64_t defaultMailMinBytes = 5'000'000;
  static constexpr std::int64_t defaultDownloadsMinBytes = 10'000'000;
  static constexpr int defaultOlderThanDays = 90;
  static constexpr std::size_t mailLimit = 50;

  // Searches below the environment's home folder.
  CommunicationScanner(const platform::FileSystem& fs, const platform::Environment& env);

  // Files of at least `minBytes` anywhere inside the folders of home/Library/Mail (files lying
  // directly in it are not taken), hidden entries left out; at most the first 50 met in name
  // order, then largest first. A cancelled call returns what it found so far, sorted.
  std::vector<CleanableItem> mailAttachments(std::int64_t minBytes = defaultMailMinBytes, std::stop_token stop = {});

  // Files directly in home/Downloads of at least `minBytes`, modified strictly before
  // `olderThanDays` days ago, hidden entries and folders left out; largest first.
  std::vector<CleanableItem> downloadsClutter(std::int64_t minBytes = defaultDownloadsMinBytes,
                                              int olderThanDays = defaultOlderThanDays, std::stop_token stop = {});

 private:
  // Appends the large regular files below `under` to `into` until it holds `limit` items.
  void collectLargeFiles(const std::filesystem::path& under, CleanCategory category, std::int64_t minBytes,
                         std::vector<CleanableItem>& into, std::size_t limit, std::stop_token stop) const;

  const platform::FileSystem& fs_;
  const platform::Environment& env_;
  std::filesystem::path home_;
  std::mutex mutex_;
};

}  // namespace morvantide::engine
