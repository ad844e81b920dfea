#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <stop_token>
#include <string>
#include <string_view>

#include "engine/common/location_profile.h"
#include "platform/defaults_store.h"
#include "platform/environment.h"
#include "platform/file_system.h"
#include "platform/notifier.h"

namespace morvantide::engine {

// Warns when one of the layout's watched folders (the logs and the Downloads folder) grows by a
// billion bytes or more between two checks. Its only state is each folder's size and date of
// the last check in the defaults store, under "runawayMonitor." + the folder's path relative to
// home (its whole path when it lies elsewhere) + ".size" / ".date"; it changes nothing in the
// folders. Holds no state of its own: two loops may share the keys.
class RunawaySpaceMonitor {
 public:
  // Measures a folder; a missing or unreadable folder counts 0 (or what could be read).
  using FolderMeasure = std::function<std::int64_t(const std::filesystem::path& folder)>;

  static constexpr std::chrono::seconds checkInterval{900};
  // Growth of at least this many bytes between two checks posts an alert.
  static constexpr std::int64_t alertThresholdBytes = 1'000'000'000;
  // `measure` absent: the allocated size of everything beneath the folder on `fs`, walked in
  // full and never following a link. The watched folders are those of `profile` for the
  // environment's user, read afresh at every check.
  RunawaySpaceMonitor(const platform::FileSystem& fs, const platform::Environment& env,
                      platform::DefaultsStore& defaults, platform::Notifier& notifier, FolderMeasure measure = {},
                      const LocationProfile& profile = macOSLayout());

  // Checks at once, then again checkInterval after each check has ended (time asleep counts),
  // until `stop` is requested. A stop during a check takes effect when the check has ended; a stop
  // during the wait ends the loop at once, with no further check.
  void runForever(std::stop_token stop);

  // One check of each watched folder: stores its size and now, then, when a size and a date were
  // stored before, posts "runaway-space-" + the folder's name if it grew by alertThresholdBytes
  // or more since then. A first check, a shrink or smaller growth post nothing. A folder that is
  // the home folder itself (xdg-user-dirs' switched-off Downloads) is not watched.
  void checkNow();

  // The defaults keys of a watched folder: "runawayMonitor.Library/Logs.size", ...
  static std::string sizeKey(std::string_view relativePath);
  static std::string dateKey(std::string_view relativePath);

 private:
  void notify(const std::string& folderName, std::int64_t delta, platform::SystemTime since);

  const platform::FileSystem& fs_;
  const platform::Environment& env_;
  const LocationProfile& profile_;
  platform::DefaultsStore& defaults_;
  platform::Notifier& notifier_;
  FolderMeasure measure_;
};

}  // namespace morvantide::engine
