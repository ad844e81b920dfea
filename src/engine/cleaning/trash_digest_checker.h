#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string_view>

#include "platform/defaults_store.h"
#include "platform/environment.h"
#include "platform/file_system.h"
#include "platform/freedesktop/mount_table.h"
#include "platform/notifier.h"

namespace morvantide::engine {

// Reminds the user, at most once a week, when items trashed more than 30 days ago take a lot of
// space. The only state is the date of the last check in the defaults store
// ("trashDigestLastCheckDate"); the week counts from each check whether or not it posted.
class TrashDigestChecker {
 public:
  static constexpr std::chrono::seconds checkInterval{604'800};
  static constexpr int oldItemDays = 30;
  // The old items' total at or above which the digest is posted.
  static constexpr std::int64_t sizeThresholdBytes = 500'000'000;
  static constexpr std::string_view notificationIdentifier = "trash-aging-digest";

  // `mountInfo` is the kernel's table of mounts, where the Trashes of other file systems are found.
  TrashDigestChecker(platform::DefaultsStore& defaults, const platform::Environment& environment,
                     const platform::FileSystem& fs, platform::Notifier& notifier,
                     std::filesystem::path mountInfo = std::filesystem::path(platform::kMountInfoFile));

  // Asks for permission to notify; the answer is neither awaited nor used.
  void requestAuthorizationIfNeeded();
  // When a week has passed since the last check (or there was none), stores now as the last
  // check, sums up the entries of every Trash trashed more than 30 days ago and posts the digest when they
  // take at least 500,000,000 bytes. Never fails; a Trash that cannot be read counts as empty.
  void checkAndNotifyIfNeeded();

 private:
  platform::DefaultsStore& defaults_;
  const platform::Environment& environment_;
  const platform::FileSystem& fs_;
  platform::Notifier& notifier_;
  std::filesystem::path mountInfo_;
};

}  // namespace morvantide::engine
