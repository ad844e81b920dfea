#include "ui/storage/duplicate_finder_view.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <functional>

#include "app/busy_view.h"
#include "app/elided_label.h"
#include "app/list_screen_frame.h"
#include "app/reveal_button.h"
#include "app/styled_label.h"
#include "app/symbol_view.h"
#include "app/text_formats.h"
#include "app/tinted_button.h"
#include "app/vesk_palette.h"
#include "engine/cleaning/cleanup_recording.h"
#include "engine/common/clean_operation_logger.h"
#include "ui/storage/row_list.h"
#include "ui/storage/storage_screen_texts.h"

namespace morvantide::ui {
namespace {

constexpr int kProgressSteps = 1000;
constexpr int kMarkWidth = 20;

using storage_texts::fixed;

// Whether another copy of the group is still in place as a file of its own: where a folder has
// become a link to another since the search (or is another one mounted a second time), a copy
// and the copy kept can be the same file under two paths, and moving it would leave no copy at
// all.
bool keepsAnotherCopy(const platform::FileSystem& fs, const duplicates::CopyToMove& copy) {
  const auto self = fs.status(copy.file.url, platform::FollowLinks::no);
  for (const auto& kept : copy.kept) {
    const auto other = fs.status(kept, platform::FollowLinks::no);
    if (!other || other->type != platform::FileType::regular) continue;
    if (self && self->device == other->device && self->inode == other->inode) continue;
    return true;
  }
  return false;
}

// Moves the copies whose group keeps another copy in place, records what moved in the cleanup
// history and returns the ids of the copies that moved. Runs on a worker and to its end, even
// when the screen is gone, so the history always names what went to the Trash.
duplicates::Selection moveCopies(engine::StorageScanner& scanner, const platform::FileSystem& fs,
                                 const platform::Environment& env, platform::AuditLog& log,
                                 engine::CleanupHistoryStore& history,
                                 const std::vector<duplicates::CopyToMove>& copies) {
  const std::string_view source = DuplicateFinderView::historySource;
  engine::CleanOperationLogger logger(log);
  std::vector<std::filesystem::path> urls;
  std::vector<const duplicates::CopyToMove*> sent;
  for (const auto& copy : copies) {
    if (keepsAnotherCopy(fs, copy)) {
      urls.push_back(copy.file.url);
      sent.push_back(&copy);
    } else {
      logger.record(source, copy.file.url.string(), 0, engine::CleanOutcome::blocked, "no other copy is left in place");
    }
  }
  duplicates::Selection moved;
  if (urls.empty()) return moved;
  engine::CleanupRecording recording(history, env, source);
  (void)scanner.trash(urls, source, [&](std::size_t index) {
    moved.insert(sent[index]->file.id);
    recording.moved(sent[index]->file.name(), sent[index]->file.sizeBytes);
  });
  return moved;
}

}  // namespace

DuplicateFinderView::DuplicateFinderView(const app::ScreenServices& services, QWidget* parent)
    : QWidget(parent), services_(services), scanner_(services.makeStorageScanner()) {
  setObjectName(QStringLiteral("duplicateFinder"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  frame_ = new app::ListScreenFrame(
      fixed("Duplicate Finder"),
      fixed("Compares actual file content (SHA-256), not just names, across Desktop, Documents, Downloads, Pictures, "
            "Movies, and Music. Smart Select keeps whichever copy sits in the best-organized folder and selects the "
            "rest for cleanup — review and adjust before trashing."),
      this);
  layout->addWidget(frame_);

  progressView_ = makeProgressView();
  list_ = new RowList(this);
  list_->setObjectName(QStringLiteral("duplicateList"));

  auto* footer = frame_->footer();
  rescanButton_ = new QPushButton(fixed("Rescan"), this);
  rescanButton_->setObjectName(QStringLiteral("rescanButton"));
  connect(rescanButton_, &QPushButton::clicked, this, &DuplicateFinderView::startScan);
  smartSelectButton_ = new QPushButton(fixed("Smart Select"), this);
  smartSelectButton_->setObjectName(QStringLiteral("smartSelectButton"));
  connect(smartSelectButton_, &QPushButton::clicked, this, &DuplicateFinderView::smartSelect);
  wastedLabel_ = new app::StyledLabel(QString(), app::TextStyle::caption, app::Foreground::secondary, this);
  wastedLabel_->setObjectName(QStringLiteral("wastedSummary"));
  moveButton_ = new app::TintedButton(QString(), app::TintedButton::Look::filled, std::nullopt, this);
  moveButton_->setObjectName(QStringLiteral("moveToTrashButton"));
  connect(moveButton_, &QPushButton::clicked, this, &DuplicateFinderView::trashSelected);
  footer->addWidget(rescanButton_);
  footer->addWidget(smartSelectButton_);
  footer->addStretch(1);
  footer->addWidget(wastedLabel_);
  footer->addWidget(moveButton_);

  startScan();
}

DuplicateFinderView::~DuplicateFinderView() { scanJob_.requestStop(); }

QWidget* DuplicateFinderView::makeProgressView() {
  auto* view = new QWidget(this);
  view->setObjectName(QStringLiteral("scanProgress"));
  auto* column = new QVBoxLayout(view);
  column->setContentsMargins(48, 24, 48, 24);
  column->setSpacing(16);
  column->addStretch(1);

  // Before the first report: the turning indicator.
  indicator_ = new app::ActivityIndicator(view);
  indicator_->setAccessibleName(QStringLiteral("Scanning for duplicate files"));
  indicatorLabel_ = new app::StyledLabel(fixed("Scanning for duplicate files…"), app::TextStyle::body,
                                         app::Foreground::secondary, view);
  indicatorLabel_->setObjectName(QStringLiteral("scanningLabel"));
  column->addWidget(indicator_, 0, Qt::AlignHCenter);
  column->addWidget(indicatorLabel_, 0, Qt::AlignHCenter);

  // From the first report on: the phase's text over a bar of the hashed share.
  auto* bar = new QVBoxLayout;
  bar->setSpacing(6);
  progressLabel_ = new app::StyledLabel(QString(), app::TextStyle::body, app::Foreground::primary, view);
  progressLabel_->setObjectName(QStringLiteral("progressLabel"));
  progressBar_ = new QProgressBar(view);
  progressBar_->setObjectName(QStringLiteral("progressBar"));
  progressBar_->setRange(0, kProgressSteps);
  progressBar_->setTextVisible(false);
  progressBar_->setMaximumWidth(560);
  progressBar_->setMinimumWidth(320);
  bar->addWidget(progressLabel_, 0, Qt::AlignLeft);
  bar->addWidget(progressBar_);
  auto* barRow = new QHBoxLayout;
  barRow->addStretch(1);
  barRow->addLayout(bar, 4);
  barRow->addStretch(1);
  column->addLayout(barRow);

  auto* stop = new QPushButton(fixed("Stop Scanning"), view);
  stop->setObjectName(QStringLiteral("stopScanningButton"));
  connect(stop, &QPushButton::clicked, this, [this] { scanJob_.requestStop(); });
  column->addWidget(stop, 0, Qt::AlignHCenter);
  column->addStretch(1);
  return view;
}

void DuplicateFinderView::startScan() {
  scanJob_.requestStop();
  isScanning_ = true;
  selected_.clear();
  scanProgress_.reset();
  const auto number = ++scanNumber_;
  refresh();
  using Report = std::function<void(engine::DuplicateScanProgress)>;
  scanJob_ = services_.jobs.runWithProgress<engine::DuplicateScanProgress>(
      this,
      [scanner = scanner_](std::stop_token stop, const Report& report) {
        ScanOutcome outcome;
        outcome.groups = scanner->findDuplicates(
            maxGroups, [&report](const engine::DuplicateScanProgress& progress) { report(progress); }, stop);
        outcome.stopped = stop.stop_requested();
        return outcome;
      },
      [this, number](engine::DuplicateScanProgress progress) {
        if (number != scanNumber_) return;
        scanProgress_ = progress;
        refreshProgress();
      },
      [this, number](ScanOutcome outcome) {
        if (number == scanNumber_) finishScan(std::move(outcome));
      });
}

void DuplicateFinderView::finishScan(ScanOutcome outcome) {
  // A stopped search shows what it found, with nothing proposed for cleanup.
  groups_ = std::move(outcome.groups);
  isScanning_ = false;
  scanProgress_.reset();
  ++listNumber_;
  if (!outcome.stopped) selected_ = duplicates::smartSelect(groups_);
  rebuildList();
  refresh();
}

void DuplicateFinderView::smartSelect() {
  selected_ = duplicates::smartSelect(groups_);
  for (const auto& [id, box] : checkBoxes_) {
    const QSignalBlocker quiet(box);
    box->setChecked(selected_.contains(id));
  }
  refresh();
}

void DuplicateFinderView::setSelected(const Uuid& id, bool selected) {
  if (selected) {
    selected_.insert(id);
  } else {
    selected_.erase(id);
  }
  refresh();
}

void DuplicateFinderView::trashSelected() {
  auto copies = duplicates::copiesToMove(groups_, selected_);
  if (copies.empty()) return;
  const auto number = listNumber_;
  services_.jobs.run(
      this,
      [scanner = scanner_, &fs = services_.fileSystem, &log = services_.auditLog,
       &history = services_.cleanupHistory, &env = services_.environment,
       copies = std::move(copies)](std::stop_token) {
        return moveCopies(*scanner, fs, env, log, history, copies);
      },
      [this, number](duplicates::Selection moved) {
        // A search that ended meanwhile already shows the folders as they are now.
        if (number != listNumber_) return;
        // Only what moved leaves the list: a copy that could not be moved is still on disk and
        // stays listed, unticked, whatever the selection holds by now.
        groups_ = duplicates::withoutFiles(groups_, moved);
        ++listNumber_;
        selected_.clear();
        rebuildList();
        refresh();
      });
}

QWidget* DuplicateFinderView::makeRow(const engine::LargeFile& file, bool kept) {
  auto* row = makeListRow(QStringLiteral("duplicateRow"));
  auto* layout = static_cast<QHBoxLayout*>(row->layout());
  const QString path = QString::fromStdString(file.url.native());
  if (kept) {
    auto* star = new app::SymbolView("star.fill", app::VeskPalette::gold, 16, row);
    star->setObjectName(QStringLiteral("keptStar"));
    star->setToolTip(fixed("Kept — best-organized location in this group"));
    star->setAccessibleName(path);
    layout->addWidget(star);
    layout->addSpacing(kMarkWidth - 16);
  } else {
    auto* box = new QCheckBox(row);
    box->setObjectName(QStringLiteral("copyCheckBox"));
    box->setAccessibleName(path);
    box->setFixedWidth(kMarkWidth);
    box->setChecked(selected_.contains(file.id));
    connect(box, &QCheckBox::toggled, this, [this, id = file.id](bool on) { setSelected(id, on); });
    checkBoxes_.emplace(file.id, box);
    layout->addWidget(box);
  }
  auto* label = new app::ElidedLabel(path, app::TextStyle::body, app::Foreground::primary, Qt::ElideMiddle, row);
  label->setObjectName(QStringLiteral("copyPath"));
  layout->addWidget(label, 1);
  layout->addWidget(new app::RevealButton(services_.workspace, file.url, row));
  return row;
}

void DuplicateFinderView::rebuildList() {
  checkBoxes_.clear();
  list_->clear();
  for (const auto& group : groups_) {
    list_->addSectionHeader(storage_texts::groupHeader(group));
    const auto* keep = duplicates::bestCopy(group);
    for (const auto& file : group.files) list_->addRow(makeRow(file, &file == keep));
  }
  list_->showRows();
}

void DuplicateFinderView::refreshProgress() {
  indicator_->setVisible(!scanProgress_);
  indicatorLabel_->setVisible(!scanProgress_);
  progressLabel_->setVisible(scanProgress_.has_value());
  progressBar_->setVisible(scanProgress_.has_value());
  if (!scanProgress_) return;
  const QString label = storage_texts::progressLabel(*scanProgress_);
  progressLabel_->setText(label);
  progressBar_->setAccessibleName(label);
  const double fraction = storage_texts::progressFraction(*scanProgress_);
  progressBar_->setValue(static_cast<int>(std::lround(std::clamp(fraction, 0.0, 1.0) * kProgressSteps)));
}

void DuplicateFinderView::refresh() {
  if (isScanning_) {
    refreshProgress();
    frame_->showContent(progressView_);
  } else if (groups_.empty()) {
    frame_->showEmpty(fixed("No duplicate files found."));
  } else {
    frame_->showContent(list_);
  }
  rescanButton_->setEnabled(!isScanning_);
  // The list is hidden while a search runs, and a selection made then would be of what it hides.
  smartSelectButton_->setEnabled(!groups_.empty() && !isScanning_);
  wastedLabel_->setVisible(!groups_.empty());
  wastedLabel_->setText(storage_texts::wastedSummary(duplicates::totalWasted(groups_), groups_.size()));
  moveButton_->setText(storage_texts::moveButtonLabel(selected_.size()));
  moveButton_->setEnabled(!selected_.empty());
}

}  // namespace morvantide::ui
