/*
 * Runs the Large File Finder screen. A worker scan fills files_, and ticks collect ids in
 * selected_. A second worker job moves the ticked files to the Trash and records each outcome in
 * the cleanup history. Each scan carries a number, so only the latest one's result reaches the
 * screen. Every scan result or move rebuilds the rows from files_, selected_, notMoved_ and
 * whyNotMoved_, and refresh() then picks what the frame shows. A move reported by any other clean
 * also drops the matching rows and leaves the user's ticks as they are.
 */
#include "ui/storage/large_file_finder_view.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>

#include <algorithm>
#include <string>
#include <utility>

#include "app/kit/accessible_role.h"
#include "app/kit/busy_view.h"
#include "app/kit/elided_label.h"
#include "app/kit/reveal_button.h"
#include "app/kit/styled_label.h"
#include "app/kit/symbol_view.h"
#include "app/kit/text_formats.h"
#include "app/kit/vesk_palette.h"
#include "app/trash_moves.h"
#include "core/byte_count_format.h"
#include "core/saturating_sum.h"
#include "engine/cleaning/cleanup_recording.h"
#include "ui/storage/row_list.h"
#include "ui/storage/storage_screen_texts.h"

namespace morvantide::ui {
namespace {

using storage_texts::fixed;

using app::Foreground;
using app::StyledLabel;
using app::TextStyle;

}  // namespace

// What a move hands back: the ids of the files that moved and of those that did not, and how
// many of those it left because they changed since the scan.
struct LargeFileFinderView::MoveResult {
  // Ids of the ticked files whose outcome was trashed; finishMove takes exactly these rows out of
  // the list.
  std::vector<Uuid> moved;
  // Every other ticked id, whether it failed or was skipped; these rows stay and get the failure
  // mark.
  std::vector<Uuid> notMoved;
  // Only failures whose reason has words, so makeRow can always turn a stored reason into text.
  std::map<Uuid, engine::MoveFailureReason> whyNotMoved;
  // Counts the skipped outcomes. A skipped file is also in notMoved, so one file can count in
  // both.
  std::size_t changed = 0;
};

LargeFileFinderView::LargeFileFinderView(const app::ScreenServices& services, QWidget* parent)
    : app::ListScreenFrame(
          QStringLiteral("Large File Finder"),
          fixed("Files 100 MB or larger inside Desktop, Documents, Downloads, Pictures, Movies, and Music."),
          parent),
      services_(services),
      scanner_(services.makeStorageScanner()) {
  setObjectName(QStringLiteral("largeFileFinder"));

  auto* stop = new QPushButton(QStringLiteral("Stop Scanning"));
  stop->setObjectName(QStringLiteral("stopButton"));
  // The button only asks; the scan then ends through finishScan with what it had found so far.
  connect(stop, &QPushButton::clicked, this, [this] { scanJob_.requestStop(); });
  // Both belong to the screen until the frame's content area takes them in.
  busy_ = new app::BusyView(fixed("Scanning Desktop, Documents, Downloads, Pictures, Movies, Music…"),
                            app::BusyView::defaultMinimumHeight, stop, this);
  busy_->hide();
  busy_->setObjectName(QStringLiteral("scanningView"));

  list_ = new RowList(this);
  list_->hide();
  list_->setObjectName(QStringLiteral("largeFileList"));
  // A screen reader finds the list under the screen's name.
  list_->setAccessibleName(title()->text());

  rescanButton_ = new QPushButton(QStringLiteral("Rescan"));
  rescanButton_->setObjectName(QStringLiteral("rescanButton"));
  connect(rescanButton_, &QPushButton::clicked, this, &LargeFileFinderView::startScan);
  moveButton_ = new QPushButton;
  moveButton_->setObjectName(QStringLiteral("moveToTrashButton"));
  moveButton_->setDefault(true);
  connect(moveButton_, &QPushButton::clicked, this, &LargeFileFinderView::trashSelected);
  changedNote_ = new StyledLabel(QString(), TextStyle::caption, Foreground::secondary);
  changedNote_->setObjectName(QStringLiteral("changedSinceScanNote"));
  changedNote_->hide();
  footer()->addWidget(rescanButton_);
  footer()->addStretch(1);
  footer()->addWidget(changedNote_);
  footer()->addWidget(moveButton_);
  // A list shows only what is still there: what any clean moved leaves it.
  connect(&services_.trashMoves, &app::TrashMoves::moved, this, [this](const std::filesystem::path& place) {
    // erase_if returns how many rows it took out. When none matched, nothing is rebuilt. Ticks
    // survive a rebuild because makeRow reads selected_.
    if (std::erase_if(files_, [&](const engine::LargeFile& file) { return app::wasMovedWith(file, place); }) == 0) return;
    rebuildList();
    refresh();
  });

  startScan();
}

// The scan job holds its own share of scanner_, so the scanner lives on until that job ends, even
// after the screen is gone.
LargeFileFinderView::~LargeFileFinderView() { scanJob_.requestStop(); }

void LargeFileFinderView::startScan() {
  // The replaced scan's result comes back later with an older number, and finishScan drops it.
  scanJob_.requestStop();
  scanning_ = true;
  selected_.clear();
  // Example: pressing Rescan while scan 3 runs makes this 4. When scan 3 hands back its files, 3
  // != 4, so they are ignored.
  const auto number = ++scanNumber_;
  refresh();
  scanJob_ = services_.jobs.run(
      this,
      [scanner = scanner_](std::stop_token stop) {
        // A stopped scan hands back what it found so far, which is shown as it is.
        return scanner->largestFiles(minimumSizeBytes, fileLimit, stop);
      },
      [this, number](std::vector<engine::LargeFile> files) { finishScan(number, std::move(files)); },
      [this, number](const QString& message) {
        // A failed scan hands back no files plus the message; refresh shows that message instead
        // of the text about no large files.
        finishScan(number, {}, QStringLiteral("The content folders could not be searched: %1").arg(message));
      });
}

void LargeFileFinderView::finishScan(std::uint64_t number, std::vector<engine::LargeFile> files,
                                     std::optional<QString> failure) {
  // A result from a scan that a later startScan replaced changes nothing.
  if (number != scanNumber_) return;
  files_ = std::move(files);
  failure_ = std::move(failure);
  // The marks and reasons of earlier moves belong to the old rows, so a fresh scan starts without
  // them.
  notMoved_.clear();
  whyNotMoved_.clear();
  changedNote_->hide();
  scanning_ = false;
  rebuildList();
  refresh();
}

void LargeFileFinderView::trashSelected() {
  // Walks files_ rather than selected_. The move therefore goes largest first, and ticked ids
  // whose rows have since gone are left out.
  std::vector<engine::LargeFile> ticked;
  for (const auto& file : files_) {
    if (selected_.contains(file.id)) ticked.push_back(file);
  }
  // The move and its history entry belong together: both run on the worker, so leaving the
  // screen while the files move loses neither.
  services_.jobs.run(
      this,
      [scanner = scanner_, &history = services_.cleanupHistory, &env = services_.environment,
       ticked](std::stop_token) {
        // Writes the history entries under historySource, the same name the screen uses.
        engine::CleanupRecording recording(history, env, historySource);
        MoveResult result;
        // outcomes has one entry per file in ticked, in the same order, and both callbacks get
        // indexes into ticked.
        const auto outcomes = scanner->trash(
            ticked, historySource,
            [&](std::size_t index) { recording.moved(ticked[index].name(), ticked[index].sizeBytes); },
            [&](std::size_t index, engine::MoveFailureReason reason) {
              // Recorded by where it stays, as the cleans record theirs.
              recording.failed(ticked[index].urlText(), reason);
              // Some reasons have no words; those files still end up in notMoved, just without a
              // reason shown.
              if (engine::reasonText(reason)) result.whyNotMoved.emplace(ticked[index].id, reason);
            });
        for (std::size_t i = 0; i < ticked.size(); ++i) {
          const bool moved = outcomes[i] == engine::CleanOutcome::trashed;
          (moved ? result.moved : result.notMoved).push_back(ticked[i].id);
          // Example: 5 ticked files with 3 trashed, 1 failed and 1 skipped give 3 moved, 2
          // notMoved and changed = 1.
          if (outcomes[i] == engine::CleanOutcome::skipped) ++result.changed;
        }
        return result;
      },
      [this](MoveResult result) { finishMove(std::move(result)); });
}

void LargeFileFinderView::finishMove(MoveResult result) {
  // Only what moved leaves the list; a file that stayed where it was stays listed, marked.
  std::erase_if(files_, [&](const engine::LargeFile& file) {
    // A row leaves only if its id is among those this move trashed.
    return std::find(result.moved.begin(), result.moved.end(), file.id) != result.moved.end();
  });
  // A file that failed in an earlier move and moved now drops its old mark.
  for (const auto& id : result.moved) notMoved_.erase(id);
  // std::map::merge keeps a key that is already present, so the previous reasons of the ids just
  // left over are erased first; the new reasons then take their place.
  for (const auto& id : result.notMoved) whyNotMoved_.erase(id);
  // Marks build up across moves: a row marked earlier keeps its mark unless this move trashed it.
  notMoved_.insert(result.notMoved.begin(), result.notMoved.end());
  whyNotMoved_.merge(result.whyNotMoved);
  // The note speaks only of this move and is hidden when nothing was skipped.
  changedNote_->setText(app::changedSinceScanText(result.changed));
  changedNote_->setVisible(result.changed > 0);
  // The ticks are cleared, so the rebuilt rows come up unticked and the move button is disabled.
  selected_.clear();
  rebuildList();
  refresh();
}

// Only the set and the button change. The row is not rebuilt, since its box already shows the
// tick.
void LargeFileFinderView::setTicked(const Uuid& id, bool ticked) {
  if (ticked) {
    selected_.insert(id);
  } else {
    selected_.erase(id);
  }
  refreshMoveButton();
}

void LargeFileFinderView::refresh() {
  rescanButton_->setEnabled(!scanning_);
  // The scanning state comes first, so during a rescan the old rows or failure wait behind the
  // busy view.
  if (scanning_) {
    showContent(busy_);
  } else if (failure_) {
    // A search that broke off found nothing the user can rely on.
    showEmpty(*failure_);
  } else if (files_.empty()) {
    showEmpty(QStringLiteral("No files over 100 MB found in your content folders."));
  } else {
    showContent(list_);
  }
  refreshMoveButton();
}

void LargeFileFinderView::refreshMoveButton() {
  // With nothing selected the button is disabled and names no count.
  moveButton_->setText(selected_.empty() ? QStringLiteral("Move to Trash")
                                         : QStringLiteral("Move %1 to Trash").arg(selected_.size()));
  moveButton_->setEnabled(!selected_.empty());
}

void LargeFileFinderView::rebuildList() {
  // clear() hides the body, so the rows added next are laid out only once, when showRows() shows
  // it.
  list_->clear();
  for (const auto& file : files_) list_->addRow(makeRow(file));
  list_->showRows();
}

QWidget* LargeFileFinderView::makeRow(const engine::LargeFile& file) {
  const QString name = app::toQString(file.name());
  const QString size = app::toQString(formatByteCount(file.sizeBytes));
  const bool notMoved = notMoved_.contains(file.id);
  auto* row = makeListRow(QStringLiteral("largeFileRow"));
  // makeListRow always gives the row a QHBoxLayout, which this cast relies on.
  auto* line = static_cast<QHBoxLayout*>(row->layout());
  auto* toggle = new QCheckBox(row);
  toggle->setObjectName(QStringLiteral("fileToggle"));
  toggle->setAccessibleName(name);
  // Set before the connect, so restoring a tick on a rebuild does not call setTicked.
  toggle->setChecked(selected_.contains(file.id));
  connect(toggle, &QCheckBox::toggled, this, [this, id = file.id](bool on) { setTicked(id, on); });
  line->addWidget(toggle);
  auto* path = new app::ElidedLabel(app::toQString(file.urlText()), TextStyle::body, Foreground::primary,
                                    Qt::ElideMiddle, row);
  path->setObjectName(QStringLiteral("filePath"));
  // Plain text, so a file name is never read as markup.
  path->setTextFormat(Qt::PlainText);
  line->addWidget(path, 1);
  QString failureText = QStringLiteral("Not moved to the Trash");
  if (const auto why = whyNotMoved_.find(file.id); why != whyNotMoved_.end()) {
    // Only reasons that had words were stored (see trashSelected), so this dereference always has
    // a value.
    failureText += QStringLiteral(": ") + app::toQString(*engine::reasonText(why->second));
  }
  if (notMoved) {
    auto* failure = new QWidget(row);
    failure->setObjectName(QStringLiteral("moveFailure"));
    auto* mark = new QHBoxLayout(failure);
    mark->setContentsMargins(0, 0, 0, 0);
    mark->setSpacing(4);
    mark->addWidget(new app::SymbolView("exclamationmark.triangle.fill", app::VeskPalette::garnet, 14));
    mark->addWidget(new StyledLabel(failureText, TextStyle::callout, Foreground::secondary));
    line->addWidget(failure);
  }
  auto* sizeLabel = new StyledLabel(size, TextStyle::body, Foreground::secondary, row);
  sizeLabel->setObjectName(QStringLiteral("fileSize"));
  line->addWidget(sizeLabel);
  line->addWidget(new app::RevealButton(services_.workspace, file.url(), row));
  // The size, the folder the file is in relative to the home folder, and the failure text only
  // when the row is marked.
  const QStringList details{
      size, storage_texts::trashedFromText(file.url().parent_path(), services_.environment.homeDirectory()),
      notMoved ? failureText : QString()};
  app::setAccessibleRow(row, name, details);
  // Two files of one name in different folders: a reader tells their tick boxes apart by where they are.
  toggle->setAccessibleDescription(app::accessibleDetails(details));
  return row;
}

}  // namespace morvantide::ui
