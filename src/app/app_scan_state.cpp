#include "app/app_scan_state.h"

#include <QPointer>
#include <QtDebug>

#include <utility>

#include "app/kit/clean_item_groups.h"
#include "engine/cleaning/cleanup_recording.h"
#include "engine/common/safety_policy.h"
#include "platform/defaults_keys.h"
#include "platform/paths.h"

namespace morvantide::app {
namespace {

using engine::CleanableItem;
using Items = std::vector<CleanableItem>;

// `onDone`, dropped once a given `context` is gone.
template <typename... Args>
std::function<void(Args...)> boundTo(QObject* context, std::function<void(Args...)> onDone) {
  if (!onDone) return [](Args...) {};
  if (context == nullptr) return onDone;
  return [context = QPointer<QObject>(context), onDone = std::move(onDone)](Args... args) {
    if (context) onDone(args...);
  };
}

// The items that safe mode keeps, read at this moment: with it on (and it is on unless a Boolean
// says otherwise), what was modified within the last day stays where it is.
Items safeModeFiltered(const AppScanState::Services& services, Items items) {
  const bool safeMode = services.defaults.boolValue(platform::defaults_keys::safeMode);
  return engine::SafeModeFilter::apply(services.fileSystem, std::move(items), safeMode, services.environment.now(),
                                       AppScanState::safeModeSkipInterval);
}

// Moves the items, recording what moves in the cleanup history under `source` as it moves;
// safe mode, as it is set now, is asked again at each move.
AppScanState::CleanTally cleanRecorded(const AppScanState::Services& services, const Items& items,
                                       bool includeSystemWide, std::string_view source) {
  const engine::CleanRules rules{.includeSystemWide = includeSystemWide,
                                 .safeMode = services.defaults.boolValue(platform::defaults_keys::safeMode)};
  auto result = engine::cleanAndRecord(services.scanCoordinator, services.cleanupHistory, services.environment, items,
                                       rules, source);
  const auto skipped = result.skipped.size();
  const auto notMoved = result.notMoved.size();
  std::vector<engine::MoveFailureReason> failures;
  for (const auto& failure : result.failed) failures.push_back(failure.reason);
  auto left = std::move(result.notMoved);
  left.insert(left.end(), result.skipped.begin(), result.skipped.end());
  return {totalBytes(movedItems(items, left)), skipped, notMoved, std::move(failures)};
}

// What the quick clean's confirmation promises to move: junk inside the home folder, browser data
// left out. The scan finds more (browser caches, and with Full Disk Access the shared caches);
// the junk figure counts only this, so that it never offers what a press would not move.
Items promisedToQuickClean(const AppScanState::Services& services, Items items) {
  const auto home = services.environment.homeDirectory();
  std::erase_if(items, [&home](const CleanableItem& item) {
    return item.category == engine::CleanCategory::browserData || !platform::isStrictlyInside(item.url, home);
  });
  return items;
}

void warn(const char* what, const QString& message) { qWarning().noquote() << what << message; }

}  // namespace

// One refresh loop: it runs while the state holds it. A loop that is replaced is simply let go;
// the steps it has under way find it gone and end.
struct AppScanState::RefreshLoop {
  std::unique_ptr<platform::ContinuousTimer> timer;
};

AppScanState::AppScanState(Services services, QObject* parent) : QObject(parent), services_(std::move(services)) {
  if (services_.trashMoves != nullptr) {
    connect(services_.trashMoves, &TrashMoves::moved, this, [this](const std::filesystem::path& place) { dropMoved(place); });
  }
}

void AppScanState::dropMoved(const std::filesystem::path& place) {
  if (!smartScanResult_) return;
  auto& result = *smartScanResult_;
  const auto before = result.allCleanableItems().size();
  result.junkItems = withoutMoved(std::move(result.junkItems), place);
  result.mailItems = withoutMoved(std::move(result.mailItems), place);
  result.downloadItems = withoutMoved(std::move(result.downloadItems), place);
  if (result.allCleanableItems().size() != before) emit smartScanResultChanged();
}

AppScanState::~AppScanState() = default;

void AppScanState::setSmartScanResult(std::optional<SmartScanResult> result) {
  smartScanResult_ = std::move(result);
  emit smartScanResultChanged();
}

void AppScanState::setIsSmartScanning(bool scanning) {
  isSmartScanning_ = scanning;
  emit isSmartScanningChanged();
}

void AppScanState::setSmartScanPhase(std::optional<SmartScanPhase> phase) {
  smartScanPhase_ = phase;
  emit smartScanPhaseChanged();
}

void AppScanState::setMenuBarJunkBytes(std::int64_t bytes) {
  menuBarJunkBytes_ = bytes;
  emit menuBarJunkBytesChanged();
}

void AppScanState::setIsQuickCleaning(bool cleaning) {
  isQuickCleaning_ = cleaning;
  emit isQuickCleaningChanged();
}

void AppScanState::runSmartScan(QObject* context, Done onDone) {
  auto done = boundTo(context, std::move(onDone));
  // The test and the raising of the flag follow each other: a second call cannot pass.
  if (isSmartScanning_) {
    done();
    return;
  }
  setIsSmartScanning(true);
  setSmartScanPhase(SmartScanPhase::junk);
  services_.jobs.runWithProgress<SmartScanPhase>(
      this,
      [services = services_](std::stop_token stop, const std::function<void(SmartScanPhase)>& report) {
        const bool includeSystemWide = services.fullDiskAccess.isActiveForScanning();
        const bool safeMode = services.defaults.boolValue(platform::defaults_keys::safeMode);
        return services.smartScan(includeSystemWide, safeMode, report, std::move(stop));
      },
      // Each phase reaches the GUI on its own, before the result does.
      [this](SmartScanPhase phase) { setSmartScanPhase(phase); },
      [this, done](SmartScanResult result) {
        finishSmartScan(std::move(result));
        done();
      },
      [this, done](const QString& message) {
        warn("The smart scan failed:", message);
        finishSmartScan(std::nullopt);
        done();
      });
}

void AppScanState::finishSmartScan(std::optional<SmartScanResult> result) {
  if (result) {
    // The scan's junk was filtered by safe mode as it ran; Mail and Downloads are not the quick
    // clean's to move.
    const auto quickCleanable = totalBytes(promisedToQuickClean(services_, result->junkItems));
    setSmartScanResult(std::move(result));
    setMenuBarJunkBytes(quickCleanable);
  }
  setIsSmartScanning(false);
  setSmartScanPhase(std::nullopt);
}

void AppScanState::cleanSmartScanSelection(QObject* context, CleanDone onDone) {
  cleanSmartScanItems(smartScanResult_ ? smartScanResult_->allCleanableItems() : Items{}, context, std::move(onDone));
}

void AppScanState::cleanSmartScanItems(Items items, QObject* context, CleanDone onDone) {
  auto done = boundTo(context, std::move(onDone));
  if (items.empty()) {
    done({});
    return;
  }
  setIsQuickCleaning(true);
  startClean(std::move(items), smartScanSource, [this, done](CleanTally tally) {
    // Whatever result is stored now goes, also one that a scan finished meanwhile, and also
    // when some items stayed.
    setSmartScanResult(std::nullopt);
    refreshMenuBarJunk(this, [this, done, tally] {
      setIsQuickCleaning(false);
      done(tally);
    });
  });
}

void AppScanState::startClean(Items items, std::string_view source, CleanDone then) {
  keepClean(services_.jobs.run(
      this,
      [services = services_, items = std::move(items), source](std::stop_token) {
        return cleanRecorded(services, items, services.fullDiskAccess.isActiveForScanning(), source);
      },
      then,
      [then](const QString& message) {
        warn("A clean failed:", message);
        then({});
      }));
}

void AppScanState::quickCleanJunk(QObject* context, BytesDone onDone) {
  auto done = boundTo(context, std::move(onDone));
  if (isQuickCleaning_) {
    done(0);
    return;
  }
  setIsQuickCleaning(true);
  const auto cleaned = [this, done](std::int64_t bytes) {
    refreshMenuBarJunk(this, [this, done, bytes] {
      setIsQuickCleaning(false);
      done(bytes);
    });
  };
  keepClean(services_.jobs.run(
      this,
      // None when nothing was left to move.
      [services = services_](std::stop_token stop) -> std::optional<std::int64_t> {
        const bool includeSystemWide = services.fullDiskAccess.isActiveForScanning();
        auto items = promisedToQuickClean(
            services,
            safeModeFiltered(services, services.scanCoordinator.junkScan({.includeSystemWide = includeSystemWide,
                                                                          .includeDeep = false,
                                                                          .forceRefresh = true},
                                                                         {}, stop)));
        // A run that is ending starts no move.
        if (items.empty() || stop.stop_requested()) return std::nullopt;
        return cleanRecorded(services, items, includeSystemWide, quickCleanSource).bytesMoved;
      },
      [this, done, cleaned](std::optional<std::int64_t> bytes) {
        if (!bytes) {
          setIsQuickCleaning(false);
          done(0);
          return;
        }
        cleaned(*bytes);
      },
      [cleaned](const QString& message) {
        warn("The quick clean failed:", message);
        cleaned(0);
      }));
}

void AppScanState::refreshMenuBarJunk(QObject* context, Done onDone) {
  auto done = boundTo(context, std::move(onDone));
  services_.jobs.run(
      this,
      [services = services_](std::stop_token stop) {
        const bool includeSystemWide = services.fullDiskAccess.isActiveForScanning();
        auto items = services.scanCoordinator.junkScan(
            {.includeSystemWide = includeSystemWide, .includeDeep = false, .forceRefresh = false}, {}, stop);
        return totalBytes(promisedToQuickClean(services, safeModeFiltered(services, std::move(items))));
      },
      [this, done](std::int64_t bytes) {
        setMenuBarJunkBytes(bytes);
        done();
      },
      [done](const QString& message) {
        warn("The junk total could not be computed:", message);
        done();
      });
}

void AppScanState::startMenuBarRefresh() {
  auto loop = std::make_shared<RefreshLoop>();
  if (services_.makeTimer) loop->timer = services_.makeTimer();
  // The loop this replaces ends here: its sleep goes with its timer, and a refresh it awaits
  // still writes the figure but finds no loop to go on with.
  refreshLoop_ = loop;
  runLoop(loop);
}

void AppScanState::runLoop(const std::shared_ptr<RefreshLoop>& loop) {
  refreshMenuBarJunk(this, [this, weak = std::weak_ptr(loop)] {
    const auto current = weak.lock();
    if (!current || !current->timer) return;
    // The timer belongs to the loop: when it fires, the loop is still the state's.
    current->timer->start(refreshInterval, [this, weak] {
      if (const auto again = weak.lock()) runLoop(again);
    });
  });
}

void AppScanState::keepClean(JobHandle job) {
  std::erase_if(cleans_, [](const JobHandle& clean) { return clean.isFinished(); });
  cleans_.push_back(std::move(job));
}

bool AppScanState::waitForCleans(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (const auto& clean : cleans_) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (!clean.waitFor(std::max(left, std::chrono::milliseconds(0)))) return false;
  }
  cleans_.clear();
  return true;
}

}  // namespace morvantide::app
