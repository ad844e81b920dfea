#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/job_runner.h"
#include "app/kit/list_screen_frame.h"
#include "app/screen_services.h"
#include "core/result.h"
#include "engine/cleaning/cleanup_history_entry.h"

class QTreeWidget;
class QTreeWidgetItem;

namespace morvantide::app {
class StyledLabel;
}

namespace morvantide::ui {

// The History screen: the newest entries of the cleanup history, newest first, one row per
// recorded clean that opens to the names it moved. It reads the history once, when it is built,
// and never changes it; where the history could not be saved, it says so and why. "Export"
// writes the listed entries to a tab-separated file the user places; "Open Trash" shows the Trash
// in the file manager. The rows are painted, not built of widgets, and an entry's names become
// rows only when it is first opened, so that two hundred entries, or one of a hundred thousand
// names, show at once. An entry's names are those the cleaning lists give its paths, found as the
// history is read.
class CleanupHistoryView final : public app::ListScreenFrame {
  Q_OBJECT

 public:
  static constexpr int entryLimit = 200;
  // What an entry's row holds besides its source (the display role): the date and the summary as
  // shown, and the source's symbol name and tint.
  static constexpr int dateRole = Qt::UserRole + 1;
  static constexpr int summaryRole = Qt::UserRole + 2;
  static constexpr int symbolRole = Qt::UserRole + 3;
  static constexpr int tintRole = Qt::UserRole + 4;

  explicit CleanupHistoryView(const app::ScreenServices& services, QWidget* parent = nullptr);
  ~CleanupHistoryView() override;

  // The entries listed, as last loaded; empty until the history has been read.
  const std::vector<engine::CleanupHistoryEntry>& entries() const { return entries_; }

 private:
  // The entries read, the names each entry's rows show, one list per entry, and why the history
  // is not all kept, when it is not.
  struct Loaded {
    std::vector<engine::CleanupHistoryEntry> entries;
    std::vector<std::vector<std::string>> names;
    std::optional<Error> notSaved;
  };

  void showEntries(Loaded loaded);
  // Adds the names of the entry at `item` as its rows, once.
  void addNames(QTreeWidgetItem* item);
  void exportHistory();
  void openTrash();

  const app::ScreenServices services_;
  std::vector<engine::CleanupHistoryEntry> entries_;
  std::vector<std::vector<std::string>> names_;
  QTreeWidget* list_;
  // Over the list: why the history is not all kept (the empty text says it when nothing is listed).
  app::StyledLabel* notSavedNote_;
  app::JobHandle load_;
};

}  // namespace morvantide::ui
