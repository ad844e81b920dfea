#pragma once

#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "app/app_navigator.h"
#include "app/job_runner.h"
#include "app/screen_services.h"
#include "app/sidebar_section.h"
#include "engine/common/cleanable_item.h"
#include "engine/common/locations.h"

class QCheckBox;
class QPushButton;
class QStackedWidget;

namespace morvantide::app {
class ActivityIndicator;
class CleanListView;
class StyledLabel;
class SymbolView;
}  // namespace morvantide::app

namespace morvantide::ui {

// The screen of the two junk cleans, Smart Clean and Deep Clean, which differ only in what they
// scan and in a few texts and controls. It scans when it is built and shows one of four states:
// scanning (with "Stop Scanning"), the results (a header with the total, the shared clean list and
// a footer with "Rescan" and the move button), an empty state (which says what safe mode held back,
// with its switch), and after a clean that emptied the list the freed bytes with where to go next. The move takes the ticked items to the Trash
// through the scan coordinator and records what moved in the cleanup history; it goes on to its
// end (history entry included) when the screen is left, while a scan is stopped and its result
// dropped. Items the move could not take stay listed, ticked, for the next try.
class JunkCleanScreen : public QWidget {
  Q_OBJECT

 public:
  // What a scan hands to the screen: the items to list, and whether the scan had been asked to
  // stop by the time it answered. The screen names the items on the same worker.
  struct ScanOutcome {
    std::vector<engine::CleanableItem> items;
    bool stopped = false;
    // What safe mode left out of `items`: how many items, and their bytes.
    std::size_t heldBackCount = 0;
    std::int64_t heldBackBytes = 0;
    // The names the list shows the items by, one per item.
    std::vector<std::string> names = {};
  };
  // Runs on a worker thread: it must reach nothing of the screen.
  using Scan = std::function<ScanOutcome(bool forceRefresh, std::stop_token stop)>;

  // One of the "What's next?" suggestions of the success state.
  struct Suggestion {
    QString title;
    QString subtitle;
    std::string_view symbol;
    QColor (*tint)();
    app::SidebarSection target;
    QString objectName;
  };

  // What sets one screen apart from the other.
  struct Variant {
    QString title;
    QString scanningText;
    // The name assistive technology reads for the scanning state; empty: the indicator's own.
    QString scanningAccessibleName;
    QString emptyText;
    // The header's line under the title, given the folders the clean reaches outside the home
    // folder (none until they are read); asked again each time the header is shown.
    std::function<QString(const std::vector<engine::ElsewhereFolder>& elsewhere)> subtitle;
    // The label of the moves in the cleaning log and the cleanup history.
    std::string source;
    Scan scan;
    // Whether a move may reach outside the home folder; asked on the worker at every move.
    std::function<bool()> cleansSystemWide;
    // The first suggestion; the Storage Analyzer and the Dashboard follow it.
    Suggestion firstSuggestion;
    // The safe-mode switch in the footer, bound to the "safeMode" setting.
    bool hasSafeModeToggle = false;
    // The footer counts the items the last move could not take; without, it still says which
    // failed for a reason it can put in words (a full disk).
    bool countsNotMoved = false;
    // Rows' tick boxes are named with the item's name and size.
    bool describesRows = false;
  };

  ~JunkCleanScreen() override;

  // Asks a running scan to stop and starts a new one; `forceRefresh` passes over a recent scan
  // that the coordinator keeps.
  void startScan(bool forceRefresh);
  // Asks the running scan to stop: the screen waits for what it found, then lists it as stopped.
  void stopScan();
  // Moves the ticked items to the Trash. Does nothing while a scan or a move runs, or when
  // nothing is ticked.
  void clean();

  bool isScanning() const { return isScanning_; }
  bool isCleaning() const { return isCleaning_; }
  bool wasStopped() const { return wasStopped_; }
  // The bytes the last move freed; none before the first move and from every scan's start.
  std::optional<std::int64_t> lastCleanedBytes() const { return lastCleanedBytes_; }
  // The items the last move could not take.
  const std::vector<engine::CleanableItem>& failedItems() const { return failedItems_; }
  // The listed items with their ticks.
  const std::vector<engine::CleanableItem>& items() const;

 protected:
  // Starts the first scan at once.
  JunkCleanScreen(const app::ScreenServices& services, app::AppNavigator& navigator, Variant variant,
                  QWidget* parent = nullptr);

 private:
  struct CleanOutcome;
  struct Relay;

  QWidget* makeScanningState();
  QWidget* makeEmptyState();
  QWidget* makeSuccessState();
  QWidget* makeResults();
  QWidget* makeFooter();
  // The switch bound to the "safeMode" setting, named `name`.
  QCheckBox* makeSafeModeToggle(const QString& name);
  void finishScan(std::uint64_t number, ScanOutcome outcome);
  // Ends the scan with what made it fail: it found nothing, which is not "nothing to clean".
  void failScan(std::uint64_t number, const QString& message);
  void finishClean(const CleanOutcome& outcome);
  // Shows the state the values call for and brings every text and button up to date.
  void refresh();

  const app::ScreenServices& services_;
  app::AppNavigator& navigator_;
  const Variant variant_;
  std::shared_ptr<Relay> relay_;
  int subscription_ = 0;

  bool isScanning_ = false;
  bool isCleaning_ = false;
  bool wasStopped_ = false;
  // What the last scan failed with; none when it ended.
  std::optional<QString> scanFailure_;
  std::optional<std::int64_t> lastCleanedBytes_;
  std::vector<engine::CleanableItem> failedItems_;
  // Why each move among the failed items failed, where it did.
  std::vector<engine::MoveFailureReason> failureReasons_;
  // The folders the clean reaches outside the home folder, once read.
  std::vector<engine::ElsewhereFolder> elsewhere_;
  // What safe mode held back from the last scan.
  std::size_t heldBackCount_ = 0;
  std::int64_t heldBackBytes_ = 0;
  // How many items the last clean left because they were no longer what the list showed.
  std::size_t skippedCount_ = 0;
  app::JobHandle scanJob_;
  // Tells the result of the latest scan from that of one it replaced.
  std::uint64_t scanNumber_ = 0;

  QStackedWidget* states_;
  QWidget* scanning_;
  QWidget* empty_;
  QWidget* success_;
  QWidget* results_;
  app::CleanListView* list_;
  app::SymbolView* stoppedSymbol_;
  app::SymbolView* nothingFoundSymbol_;
  app::StyledLabel* emptyText_;
  app::StyledLabel* heldBackText_;
  QCheckBox* emptySafeMode_ = nullptr;
  app::StyledLabel* freedText_;
  app::StyledLabel* skippedText_;
  app::StyledLabel* subtitle_;
  app::StyledLabel* totalBytes_;
  app::StyledLabel* itemsFound_;
  QCheckBox* safeMode_ = nullptr;
  app::StyledLabel* notMoved_ = nullptr;
  QPushButton* rescanButton_;
  QPushButton* moveButton_;
  app::ActivityIndicator* moving_;
};

}  // namespace morvantide::ui
