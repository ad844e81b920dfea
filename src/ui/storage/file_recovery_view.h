#pragma once

#include <QWidget>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/job_runner.h"
#include "app/screen_services.h"

namespace morvantide::app {
class ListScreenFrame;
class StyledLabel;
}  // namespace morvantide::app

namespace morvantide::ui {

class LazyRowList;
class TrashListModel;
class TrashRows;

// File Recovery: lists what lies in the user's Trashes, each entry by the name and folder it was
// trashed from, with the date it was trashed and its size; says how much has lain there for 30
// days or more, and moves an entry back to the Desktop under its own name or, once the user has
// confirmed, removes it for good. It reads the Trashes when it is built; nothing else reloads the
// list, while the 30-day figures are counted again whenever an entry leaves the Trash.
// The list makes the widgets of its rows only as they come into view, so a Trash of thousands of
// entries shows at once.
class FileRecoveryView final : public QWidget {
  Q_OBJECT

 public:
  using TrashedItem = engine::TrashBrowser::TrashedItem;

  explicit FileRecoveryView(const app::ScreenServices& services, QWidget* parent = nullptr);
  ~FileRecoveryView() override;
  FileRecoveryView(const FileRecoveryView&) = delete;
  FileRecoveryView& operator=(const FileRecoveryView&) = delete;

  // Reads the entries and the aging figures again.
  void load();
  // Moves the entry to the Desktop under its own name; says so when that fails.
  void restore(const TrashedItem& item);
  // Asks first, then removes the entry for good; says why when it does not: an entry that changed
  // since it was listed (the Trash is listed again), or one holding a mount (which it names).
  void deleteForever(const TrashedItem& item);

  const std::vector<TrashedItem>& items() const;
  bool isLoading() const { return isLoading_; }

 private:
  // What became of a restore, and the folder it went to (or why there was none).
  enum class Restore { restored, nameTaken, failed, noFolder };
  struct Restored {
    Restore outcome = Restore::failed;
    std::filesystem::path folder;
    std::string error;
  };

  struct Listing {
    std::vector<TrashedItem> items;
    engine::TrashBrowser::AgingSummary aging;
  };

  friend class TrashRows;

  // What a message above the list tells: that something was done, or why it was not.
  enum class Tone { done, warning };

  void removeForever(const TrashedItem& item);
  // Whether the entry is still listed: a second press on a row that is gone finds it done.
  bool isListed(const TrashedItem& item) const;
  // Takes a row that left the Trash off the list, and counts the banner's figures again.
  void drop(const TrashedItem& item);
  void readAging();
  // Shows `message` with the symbol of its tone; an empty message hides it.
  void say(const QString& message, Tone tone = Tone::warning);
  void refresh();

  const app::ScreenServices& services_;
  // Shared with the jobs that use it: a restore or removal runs to its end after the screen is gone.
  std::shared_ptr<engine::TrashBrowser> browser_;
  TrashListModel* model_;
  std::unique_ptr<TrashRows> rows_;
  bool isLoading_ = false;
  // What the last reading of the Trash failed with; none when it ended.
  std::optional<QString> loadFailure_;
  engine::TrashBrowser::AgingSummary agingSummary_;
  app::JobHandle loadJob_;
  app::JobHandle agingJob_;

  app::ListScreenFrame* frame_;
  QWidget* banner_;
  app::StyledLabel* bannerText_;
  QWidget* message_;
  QWidget* doneSymbol_;
  QWidget* warningSymbol_;
  app::StyledLabel* messageText_;
  QWidget* loading_;
  LazyRowList* list_;
};

}  // namespace morvantide::ui
