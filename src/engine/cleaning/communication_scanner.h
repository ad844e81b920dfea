#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <stop_token>
#include <vector>

#include "engine/common/cleanable_item.h"
#include "engine/common/location_profile.h"
#include "platform/environment.h"
#include "platform/file_system.h"

namespace morvantide::engine {

// Finds large files kept by the mail app and old, large files at the top of the Downloads
// folder, where the layout keeps them. Only reads: it never moves anything. Only regular files
// are reported, and no symbolic link is followed (a link would show its target's size, while
// moving it frees nothing). Calls on one instance run one at a time.
class CommunicationScanner {
 public:
  static constexpr std::int64_t defaultMailMinBytes = 5'000'000;
  static constexpr std::int64_t defaultDownloadsMinBytes = 10'000'000;
  static constexpr int defaultOlderThanDays = 90;
  static constexpr std::size_t mailLimit = 50;

  // Searches the layout's mail and Downloads folders of the environment's user, inside the home
  // folder.
  CommunicationScanner(const platform::FileSystem& fs, const platform::Environment& env,
                       const LocationProfile& profile = macOSLayout());

  // Files of at least `minBytes` anywhere inside the folders of the mail folder (files lying
  // directly in it are not taken), hidden entries left out; at most the first 50 met in name
  // order, then largest first. A cancelled call returns what it found so far, sorted. Nothing
  // where the layout has no mail folder (Linux mail clients keep attachments inside their
  // mailboxes).
  std::vector<CleanableItem> mailAttachments(std::int64_t minBytes = defaultMailMinBytes, std::stop_token stop = {});

  // Files directly in the Downloads folder of at least `minBytes`, modified strictly before
  // `olderThanDays` days ago, hidden entries and folders left out; largest first. Nothing when
  // the Downloads folder is the home folder itself.
  std::vector<CleanableItem> downloadsClutter(std::int64_t minBytes = defaultDownloadsMinBytes,
                                              int olderThanDays = defaultOlderThanDays, std::stop_token stop = {});

 private:
  // Appends the large regular files below `under` (a folder of `base`, the folder a clean reaches
  // them from) to `into` until it holds `limit` items.
  void collectLargeFiles(const std::filesystem::path& base, const std::filesystem::path& under, CleanCategory category,
                         std::int64_t minBytes, std::vector<CleanableItem>& into, std::size_t limit,
                         std::stop_token stop) const;

  const platform::FileSystem& fs_;
  const platform::Environment& env_;
  const LocationProfile& profile_;
  std::filesystem::path home_;
  std::mutex mutex_;
};

}  // namespace morvantide::engine
