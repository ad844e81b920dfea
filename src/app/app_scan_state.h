#pragma once

#include <QObject>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string_view>
#include <vector>

#include "app/job_runner.h"
#include "app/smart_scan_orchestrator.h"
#include "app/smart_scan_phase.h"
#include "app/smart_scan_result.h"
#include "app/trash_moves.h"
#include "engine/cleaning/cleanup_history_store.h"
#include "engine/cleaning/full_disk_access_checker.h"
#include "engine/cleaning/scan_coordinator.h"
#include "platform/continuous_timer.h"
#include "platform/defaults_store.h"
#include "platform/environment.h"
#include "platform/file_system.h"

namespace morvantide::app {

// The one shared state of the smart scan and of the reclaimable-junk figure that the Dashboard
// and the tray show, with the operations that change it: the smart scan, the clean of its
// result, the quick clean of junk, and the junk figure with its refresh every five minutes. It
// lives on the GUI thread for the whole run and publishes each field (every write is announced,
// also of an equal value). The engine work runs on the job runner with this object as context;
// results come back queued. A clean moves and records its history entry off the GUI thread, so
// that the entry is written even when the run ends right after the move.
class AppScanState final : public QObject {
  Q_OBJECT
  Q_PROPERTY(std::optional<SmartScanResult> smartScanResult READ smartScanResult WRITE setSmartScanResult NOTIFY
                 smartScanResultChanged)
  Q_PROPERTY(bool isSmartScanning READ isSmartScanning WRITE setIsSmartScanning NOTIFY isSmartScanningChanged)
  Q_PROPERTY(std::optional<SmartScanPhase> smartScanPhase READ smartScanPhase WRITE setSmartScanPhase NOTIFY
                 smartScanPhaseChanged)
  Q_PROPERTY(qint64 menuBarJunkBytes READ menuBarJunkBytes WRITE setMenuBarJunkBytes NOTIFY menuBarJunkBytesChanged)
  Q_PROPERTY(bool isQuickCleaning READ isQuickCleaning WRITE setIsQuickCleaning NOTIFY isQuickCleaningChanged)

 public:
  // The smart scan as the application runs it: the orchestrator over engines made for the run.
  using SmartScan = std::function<SmartScanResult(bool includeSystemWide, bool safeMode,
                                                  const SmartScanOrchestrator::PhaseCallback& onPhase,
                                                  std::stop_token stop)>;

  // What the state works with; every reference outlives the job runner's last job.
  struct Services {
    const platform::FileSystem& fileSystem;
    const platform::Environment& environment;
    // "safeMode" (on unless a Boolean says otherwise), read afresh at each use.
    const platform::DefaultsStore& defaults;
    // Whether scans and cleans reach outside the home folder, asked afresh by each operation.
    const engine::FullDiskAccessChecker& fullDiskAccess;
    engine::ScanCoordinator& scanCoordinator;
    engine::CleanupHistoryStore& cleanupHistory;
    JobRunner& jobs;
    SmartScan smartScan;
    // A timer on the continuous clock for each refresh loop.
    std::function<std::unique_ptr<platform::ContinuousTimer>()> makeTimer;
    // Tells of every move to the Trash; the stored result drops what any clean moved. None: the
    // result changes only by the state's own cleans.
    TrashMoves* trashMoves = nullptr;
  };

  // The wait between the end of one refresh of the junk figure and the start of the next.
  static constexpr std::chrono::seconds refreshInterval{300};
  static constexpr std::chrono::seconds safeModeSkipInterval{86'400};
  // The source labels of the cleaning log and the cleanup history.
  static constexpr std::string_view smartScanSource = "Smart Scan";
  static constexpr std::string_view quickCleanSource = "Menu Bar Quick Clean";

  using Done = std::function<void()>;
  using BytesDone = std::function<void(std::int64_t bytesMoved)>;
  // What a clean of smart-scan items did: the bytes it moved, how many items it left where
  // they were because they were no longer what the scan showed (or safe mode now keeps them), and
  // how many it could not move (refused, or the move failed), with why each failed move failed.
  struct CleanTally {
    std::int64_t bytesMoved = 0;
    std::size_t skipped = 0;
    std::size_t notMoved = 0;
    std::vector<engine::MoveFailureReason> failures = {};
  };
  using CleanDone = std::function<void(CleanTally)>;

  // No result, not scanning, no phase, a junk figure of 0, not cleaning, no refresh loop.
  explicit AppScanState(Services services, QObject* parent = nullptr);
  ~AppScanState() override;

  // The last completed smart scan; none before the first and after its clean.
  const std::optional<SmartScanResult>& smartScanResult() const { return smartScanResult_; }
  void setSmartScanResult(std::optional<SmartScanResult> result);
  // True while a smart scan runs.
  bool isSmartScanning() const { return isSmartScanning_; }
  void setIsSmartScanning(bool scanning);
  // The phase the running smart scan last reported; none while no scan runs.
  std::optional<SmartScanPhase> smartScanPhase() const { return smartScanPhase_; }
  void setSmartScanPhase(std::optional<SmartScanPhase> phase);
  // The reclaimable bytes shown: what the quick clean would move now (the junk in the home folder
  // that safe mode lets through, browser data left out), from the last refresh or smart scan.
  std::int64_t menuBarJunkBytes() const { return menuBarJunkBytes_; }
  void setMenuBarJunkBytes(std::int64_t bytes);
  // True while the quick clean or the clean of the smart-scan result runs.
  bool isQuickCleaning() const { return isQuickCleaning_; }
  void setIsQuickCleaning(bool cleaning);

  // Each operation below calls `onDone` on the GUI thread when it has finished, unless
  // `context` was given and has been destroyed by then; an operation that its guard turns away
  // calls it before returning.

  // Runs the smart scan, unless one is running (then only `onDone` runs). Its phases and its
  // result are published as they arrive; the previous result stays until the new one replaces it.
  void runSmartScan(QObject* context = nullptr, Done onDone = {});
  // Moves every item of the smart-scan result to the Trash (selected or not), each only while it
  // is the entry the scan found and safe mode, as it is set now, lets it go; records the moved
  // ones under "Smart Scan", drops the result and refreshes the junk figure; hands over what it
  // did. Without a result, or with one that holds no item, hands over nothing moved and changes
  // nothing.
  void cleanSmartScanSelection(QObject* context = nullptr, CleanDone onDone = {});
  // The same for exactly `items`, taken from the result when the user agreed to move them: a
  // result that a scan replaced meanwhile is not what is moved (it is dropped all the same).
  // With no item, hands over nothing moved and changes nothing. The caller looks at
  // isQuickCleaning first.
  void cleanSmartScanItems(std::vector<engine::CleanableItem> items, QObject* context = nullptr,
                           CleanDone onDone = {});
  // Scans the junk afresh, leaves out what safe mode protects, browser data and everything
  // outside the home folder (what its confirmation promises), moves the rest to the Trash and
  // records it under "Menu Bar Quick Clean", then refreshes the junk figure; hands over the bytes
  // moved. While a clean runs, hands over 0 at once. When nothing is left to move, nothing is
  // cleaned, recorded or refreshed.
  void quickCleanJunk(QObject* context = nullptr, BytesDone onDone = {});
  // Sets the junk figure to what the quick clean would move; a scan younger than five minutes in
  // the coordinator answers, and a scan in flight is joined.
  void refreshMenuBarJunk(QObject* context = nullptr, Done onDone = {});
  // Replaces the refresh loop: the running loop ends at its next step (a refresh it awaits still
  // writes the figure), and a new one refreshes at once and again refreshInterval after each
  // refresh has ended, counting time the machine sleeps.
  void startMenuBarRefresh();

  // Blocks until every clean now running has moved its items and recorded them, or `timeout`
  // has passed; true when none is left running. For the end of the run.
  bool waitForCleans(std::chrono::milliseconds timeout);

 signals:
  void smartScanResultChanged();
  void isSmartScanningChanged();
  void smartScanPhaseChanged();
  void menuBarJunkBytesChanged();
  void isQuickCleaningChanged();

 private:
  struct RefreshLoop;

  void finishSmartScan(std::optional<SmartScanResult> result);
  // Moves `items` under `source` and records what moved; `then` gets what it did.
  void startClean(std::vector<engine::CleanableItem> items, std::string_view source, CleanDone then);
  // Drops from the stored result what lay at or below `place`, which a clean moved.
  void dropMoved(const std::filesystem::path& place);
  void runLoop(const std::shared_ptr<RefreshLoop>& loop);
  void keepClean(JobHandle job);

  Services services_;
  std::optional<SmartScanResult> smartScanResult_;
  bool isSmartScanning_ = false;
  std::optional<SmartScanPhase> smartScanPhase_;
  std::int64_t menuBarJunkBytes_ = 0;
  bool isQuickCleaning_ = false;
  std::shared_ptr<RefreshLoop> refreshLoop_;
  std::vector<JobHandle> cleans_;
};

}  // namespace morvantide::app
