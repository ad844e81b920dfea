/*
 * Measures each watched folder of the location profile, keeps its size and the check's date in the
 * defaults store, and posts a notification when the growth since the previous stored check reaches
 * the alert threshold. runForever calls checkNow on a fixed interval. checkNow resolves the
 * profile's folders afresh, measures them through measure_ and writes the new values before
 * comparing, so each check is the next one's baseline. notify turns the elapsed time into whole
 * minutes for the message.
 */
#include "engine/storage/runaway_space_monitor.h"

#include <cmath>
#include <optional>
#include <variant>

#include "core/byte_count_format.h"
#include "core/count_text.h"
#include "engine/common/locations.h"
#include "platform/defaults_keys.h"
#include "platform/paths.h"
#include "platform/tree_walker.h"

namespace morvantide::engine {
namespace {

// A stored size as an integer: an integer, or a number with no fraction that fits; anything
// else (another type, a fraction) counts as no size.
std::optional<std::int64_t> storedSize(const std::optional<platform::DefaultsValue>& value) {
  if (!value) return std::nullopt;
  // An int64 is taken as it is; a double counts only when whole and in range, e.g. 5e9 gives
  // 5000000000 while 1.5 or 1e19 gives none.
  if (const auto* integer = std::get_if<std::int64_t>(&*value)) return *integer;
  if (const auto* real = std::get_if<double>(&*value)) {
    // -2^63 <= real < 2^63: the doubles that convert without overflow.
    if (std::trunc(*real) == *real && *real >= -9223372036854775808.0 && *real < 9223372036854775808.0) {
      return static_cast<std::int64_t>(*real);
    }
  }
  return std::nullopt;
}

}  // namespace

RunawaySpaceMonitor::RunawaySpaceMonitor(const platform::FileSystem& fs, const platform::Environment& env,
                                         platform::DefaultsStore& defaults, platform::Notifier& notifier,
                                         FolderMeasure measure, const LocationProfile& profile)
    : fs_(fs), env_(env), profile_(profile), defaults_(defaults), notifier_(notifier), measure_(std::move(measure)) {
  if (!measure_) {
    // The default measure captures the FileSystem by reference, so that object must outlive the
    // monitor, as fs_ already requires.
    measure_ = [&fs](const std::filesystem::path& folder) { return platform::allocatedTreeSize(fs, folder).bytes; };
  }
}

std::string RunawaySpaceMonitor::sizeKey(std::string_view relativePath) {
  return std::string(platform::defaults_keys::runawayMonitorPrefix) + std::string(relativePath) + ".size";
}

std::string RunawaySpaceMonitor::dateKey(std::string_view relativePath) {
  return std::string(platform::defaults_keys::runawayMonitorPrefix) + std::string(relativePath) + ".date";
}

void RunawaySpaceMonitor::runForever(std::stop_token stop) {
  while (!stop.stop_requested()) {
    checkNow();
    // When sleepFor answers false the loop ends with no further check; a stop requested while
    // checkNow runs is seen only at the next loop test.
    if (!env_.sleepFor(checkInterval, stop)) return;
  }
}

void RunawaySpaceMonitor::checkNow() {
  const auto bases = BaseFolders::of(fs_, env_, profile_);
  for (const auto& watched : profile_.watchedFolders) {
    const auto located = locate(bases, watched.location);
    if (!located) continue;
    const auto folder = platform::standardPath(*located);
    // A folder that resolves to home itself is skipped, so home's own total is never stored or
    // compared.
    if (folder == bases.home) continue;
    // The key uses the path relative to home when the folder lies strictly inside it, e.g.
    // home/Library/Logs gives Library/Logs; otherwise it uses the full path.
    const std::string relative = platform::isStrictlyInside(folder, bases.home)
                                     ? folder.lexically_relative(bases.home).string()
                                     : folder.string();
    const std::int64_t size = measure_(folder);
    const std::string sizeName = sizeKey(relative);
    const std::string dateName = dateKey(relative);
    const auto previousSize = storedSize(defaults_.object(sizeName));
    const auto previousDate = defaults_.dateValue(dateName);
    // Stored before anything is compared: the next check measures from this one, alert or not.
    const auto now = env_.now();
    (void)defaults_.set(sizeName, size);
    (void)defaults_.set(dateName, now);
    if (!previousSize || !previousDate) continue;
    std::int64_t delta = 0;
    // A difference that would overflow int64 posts nothing; growth of exactly alertThresholdBytes
    // already alerts.
    if (__builtin_sub_overflow(size, *previousSize, &delta)) continue;
    if (delta >= alertThresholdBytes) notify(watched.name.value_or(folder.filename().string()), delta, *previousDate);
  }
}

void RunawaySpaceMonitor::notify(const std::string& folderName, std::int64_t delta, platform::SystemTime since) {
  // Counted in floating point: two arbitrary stored dates can lie further apart than the clock's
  // integer nanoseconds reach.
  using Seconds = std::chrono::duration<double>;
  const double seconds =
      Seconds(env_.now().time_since_epoch()).count() - Seconds(since.time_since_epoch()).count();
  // E.g. 150 seconds gives 2 minutes; 40 seconds, or a since date later than now, gives less than
  // 1 and is shown as 1.
  const double minutes = std::trunc(seconds / 60.0);
  // Under a minute reads "1 minute".
  const auto shown = minutes < 1 ? std::int64_t{1} : static_cast<std::int64_t>(minutes);
  notifier_.post({"runaway-space-" + folderName, "Your " + folderName + " folder just grew fast",
                  "It grew by " + formatByteCount(delta) + " in the last " + countText(shown, "minute", "minutes") +
                      ". Worth a look."});
}

}  // namespace morvantide::engine
