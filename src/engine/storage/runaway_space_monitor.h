#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <stop_token>
#include <string>
#include <string_view>

#include "platform/defaults_store.h"
#include "platform/environment.h"
#include "platform/file_system.h"
#include "platform/notifier.h"

namespace morvantide::engine {

// Warns when "Library/Logs" or "Downloads" of the home folder grows by a billion bytes or more
// between two checks. Its only state is each folder's size and date of the last check in the
// defaults store, under "runawayMonitor." + the folder's path relative to home + ".size" / ".date";
// it changes nothing in the folders. Holds no state of its own: two loops may share the keys.
class RunawaySpaceMonitor {
 public:
  // Measures a folder; a missing or unreadable folder counts 0 (or what could be read).
  using FolderMeasure = std::function<std::int64_t(const std::filesystem::path& folder)>;

  static constexpr std::chrono::seconds checkInterval{900};
  // Growth of at least this many bytes between two checks posts an alert.
  static constexpr std::int64_t alertThresholdBytes = 1'000'000'000;
  // The watched folders, relative to home, in the order they are checked.
  static constexpr std::string_view watchedFolders[] = {"Library/Logs", "Downloads"};

  // `measure` absent: the allocated size of everything beneath the folder on `fs`, walked in
  // full and never following a link.
  RunawaySpaceMonitor(const platform::FileSystem& fs, const platform::Environment& env,
                      platform::DefaultsStore& defaults, platform::Notifier& notifier, FolderMeasure measure = {});

  // Checks at once, then again checkInterval after each check has ended (time asleep counts),
  // until `stop` is requested. A stop during a check takes effect when the check has ended; a stop
  // during the wait ends the loop at once, with no further check.
  void runForever(std::stop_token stop);

  // One check of each watched folder: stores its size and now, then, when a size and a date were
  // stored before, posts "runaway-space-" + the folder's name if it grew by alertThresholdBytes
  // or more since then. A first check, a shrink or smaller growth post nothing.
  void checkNow();

  // The defaults keys of a watched folder: "runawayMonitor.Library/Logs.size", ...
  static std::string sizeKey(std::string_view relativePath);
  static std::string dateKey(std::string_view relativePath);

 private:
  void notify(const std::string& folderName, std::int64_t delta, platform::SystemTime since);

  const platform::Environment& env_;
  platform::DefaultsStore& defaults_;
  platform::Notifier& notifier_;
  FolderMeasure measure_;
};

}  // namespace morvantide::engine
