#include "ui/storage/duplicate_finder_view.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <limits>
#include <tuple>
#include <utility>

#include "app/kit/accessible_role.h"
#include "app/kit/busy_view.h"
#include "app/kit/confirmation_dialog.h"
#include "app/kit/elided_label.h"
#include "app/kit/list_screen_frame.h"
#include "app/kit/reveal_button.h"
#include "app/kit/styled_label.h"
#include "app/kit/symbol_view.h"
#include "app/kit/text_formats.h"
#include "app/kit/tinted_button.h"
#include "app/kit/vesk_palette.h"
#include "app/report_pacer.h"
#include "app/trash_moves.h"
#include "core/byte_count_format.h"
#include "ui/storage/lazy_row_list.h"
#include "ui/storage/row_list.h"
#include "ui/storage/storage_screen_texts.h"

namespace morvantide::ui {
namespace {

constexpr int kProgressSteps = 1000;
constexpr std::chrono::milliseconds kReportInterval{40};
constexpr int kMarkWidth = 20;

using storage_texts::fixed;

// A progress view's column: `view` fills the content area and centres what is added to it.
QVBoxLayout* makeProgressColumn(QWidget* view) {
  auto* column = new QVBoxLayout(view);
  column->setContentsMargins(48, 24, 48, 24);
  column->setSpacing(16);
  column->addStretch(1);
  return column;
}

// A text over a bar of kProgressSteps steps, centred in the column of `view`; both are named
// after `name` ("progressLabel" and "progressBar" for "progress").
std::pair<app::StyledLabel*, QProgressBar*> addLabelledBar(QWidget* view, QVBoxLayout* column, const QString& name) {
  auto* label = new app::StyledLabel(QString(), app::TextStyle::body, app::Foreground::primary, view);
  label->setObjectName(name + QStringLiteral("Label"));
  auto* bar = new QProgressBar(view);
  bar->setObjectName(name + QStringLiteral("Bar"));
  bar->setRange(0, kProgressSteps);
  bar->setTextVisible(false);
  bar->setMaximumWidth(560);
  bar->setMinimumWidth(320);
  auto* stack = new QVBoxLayout;
  stack->setSpacing(6);
  stack->addWidget(label, 0, Qt::AlignLeft);
  stack->addWidget(bar);
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  row->addLayout(stack, 4);
  row->addStretch(1);
  column->addLayout(row);
  return {label, bar};
}

void setFraction(QProgressBar* bar, double fraction) {
  bar->setValue(static_cast<int>(std::lround(std::clamp(fraction, 0.0, 1.0) * kProgressSteps)));
}

}  // namespace

// The rows of the Duplicate Finder's list: each file's row, with its group's header above the
// first file of a group; a row's widgets exist only while the row is in view. A screen reader
// reads a row as the file's name, then its size, its folder and whether it is the copy kept.
class DuplicateRows final : public RowMaker {
 public:
  DuplicateRows(DuplicateListModel& model, platform::Workspace& workspace, std::filesystem::path home)
      : model_(model), workspace_(workspace), home_(std::move(home)) {
    // Every row is as tall as a sample of its kind.
    std::unique_ptr<QWidget> header(makeSectionHeader(QStringLiteral("2 copies")));
    std::unique_ptr<QWidget> line(makeLine(-1));
    headerHeight_ = header->sizeHint().height();
    lineHeight_ = line->sizeHint().height();
  }

  int rowHeight(int row) const override {
    return isFirstOfGroup(row) ? headerHeight_ + lineHeight_ : lineHeight_;
  }

  QWidget* makeRow(int row) override {
    auto* widget = new QWidget;
    widget->setObjectName(QStringLiteral("duplicateRow"));
    auto* column = new QVBoxLayout(widget);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const auto& list = model_.list();
    if (isFirstOfGroup(row)) {
      const auto group = list.groupOf(static_cast<std::size_t>(row));
      auto* header = makeSectionHeader(storage_texts::groupHeader(list.filesIn(group), list.wastedBytes(group)));
      header->setFixedHeight(headerHeight_);
      column->addWidget(header);
    }
    column->addWidget(makeLine(row));
    const auto file = static_cast<std::size_t>(row);
    const std::filesystem::path path(list.path(file));
    const auto note = list.note(file);
    app::setAccessibleRow(widget, app::toQString(path.filename().string()),
                          {app::toQString(formatByteCount(list.length(list.groupOf(file)))),
                           storage_texts::trashedFromText(path.parent_path(), home_),
                           list.isBestCopy(file) ? keptText() : QString(),
                           note ? storage_texts::stayedNote(*note) : QString()});
    return widget;
  }

  void refreshRow(QWidget* widget, int row) override {
    if (auto* box = widget->findChild<QCheckBox*>(QStringLiteral("copyCheckBox"))) {
      const QSignalBlocker quiet(box);
      box->setChecked(model_.isSelected(row));
    }
  }

 private:
  bool isFirstOfGroup(int row) const {
    const auto& list = model_.list();
    return list.firstFile(list.groupOf(static_cast<std::size_t>(row))) == static_cast<std::size_t>(row);
  }

  // The line of one file: its star or check box, its path, why it stayed where a move left it,
  // and the reveal button. Row -1 is a sample with every part but the note.
  QWidget* makeLine(int row) {
    auto* line = makeListRow(QStringLiteral("copyLine"));
    auto* layout = static_cast<QHBoxLayout*>(line->layout());
    const auto file = static_cast<std::size_t>(row);
    const bool sample = row < 0;
    const QString path = sample ? QStringLiteral("/") : app::toQString(model_.list().path(file));
    if (!sample && model_.list().isBestCopy(file)) {
      auto* star = new app::SymbolView("star.fill", app::VeskPalette::gold, 16, line);
      star->setObjectName(QStringLiteral("keptStar"));
      star->setToolTip(keptText());
      star->setAccessibleName(path);
      layout->addWidget(star);
      layout->addSpacing(kMarkWidth - 16);
    } else {
      auto* box = new QCheckBox(line);
      box->setObjectName(QStringLiteral("copyCheckBox"));
      box->setAccessibleName(path);
      box->setFixedWidth(kMarkWidth);
      if (!sample) {
        box->setChecked(model_.isSelected(row));
        QObject::connect(box, &QCheckBox::toggled, &model_, [this, row](bool on) { model_.setSelected(row, on); });
      }
      layout->addWidget(box);
    }
    auto* label = new app::ElidedLabel(path, app::TextStyle::body, app::Foreground::primary, Qt::ElideMiddle, line);
    label->setObjectName(QStringLiteral("copyPath"));
    layout->addWidget(label, 1);
    if (const auto note = sample ? std::nullopt : model_.list().note(file)) {
      auto* why = new app::StyledLabel(storage_texts::stayedNote(*note), app::TextStyle::caption,
                                       app::Foreground::secondary, line);
      why->setObjectName(QStringLiteral("stayedNote"));
      layout->addWidget(why);
    }
    layout->addWidget(new app::RevealButton(workspace_, sample ? "/" : std::filesystem::path(model_.list().path(file)),
                                            line));
    return line;
  }

  static QString keptText() { return fixed("Kept — best-organized location in this group"); }

  DuplicateListModel& model_;
  platform::Workspace& workspace_;
  std::filesystem::path home_;
  int headerHeight_ = 0;
  int lineHeight_ = 0;
};

DuplicateFinderView::DuplicateFinderView(const app::ScreenServices& services, QWidget* parent)
    : QWidget(parent),
      services_(services),
      scanner_(services.makeStorageScanner()),
      model_(new DuplicateListModel(this)),
      rows_(std::make_unique<DuplicateRows>(*model_, services.workspace, services.environment.homeDirectory())) {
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
  moveView_ = makeMoveView();
  list_ = new LazyRowList(*model_, *rows_, this);
  list_->setObjectName(QStringLiteral("duplicateList"));
  // A screen reader finds the list under the screen's name.
  list_->setAccessibleName(frame_->title()->text());
  // Hidden until the frame shows them in its content: until then they would lie over the
  // screen's top corner.
  for (auto* view : {progressView_, moveView_, static_cast<QWidget*>(list_)}) view->hide();

  auto* footer = frame_->footer();
  rescanButton_ = new QPushButton(fixed("Rescan"), this);
  rescanButton_->setObjectName(QStringLiteral("rescanButton"));
  connect(rescanButton_, &QPushButton::clicked, this, &DuplicateFinderView::startScan);
  smartSelectButton_ = new QPushButton(fixed("Smart Select"), this);
  smartSelectButton_->setObjectName(QStringLiteral("smartSelectButton"));
  connect(smartSelectButton_, &QPushButton::clicked, this, &DuplicateFinderView::smartSelect);
  wastedLabel_ = new app::StyledLabel(QString(), app::TextStyle::caption, app::Foreground::secondary, this);
  wastedLabel_->setObjectName(QStringLiteral("wastedSummary"));
  limitNote_ = new app::StyledLabel(QString(), app::TextStyle::caption, app::Foreground::secondary, this);
  limitNote_->setObjectName(QStringLiteral("stoppedAtLimitNote"));
  changedNote_ = new app::StyledLabel(QString(), app::TextStyle::caption, app::Foreground::secondary, this);
  changedNote_->setObjectName(QStringLiteral("changedSinceScanNote"));
  changedNote_->hide();
  // The notes wrap rather than widen the footer: a footer wider than the window at its smallest
  // would make the window grow, and lay out and paint all of it again, the moment the list fills.
  for (auto* note : {wastedLabel_, limitNote_, changedNote_}) note->setWordWrap(true);
  searchOnButton_ = new QPushButton(fixed("Find All Groups"), this);
  searchOnButton_->setObjectName(QStringLiteral("searchOnButton"));
  searchOnButton_->setToolTip(fixed("Searches again without stopping at %1 groups").arg(maxGroups));
  connect(searchOnButton_, &QPushButton::clicked, this, &DuplicateFinderView::searchOn);
  moveButton_ = new app::TintedButton(QString(), app::TintedButton::Look::filled, std::nullopt, this);
  moveButton_->setObjectName(QStringLiteral("moveToTrashButton"));
  connect(moveButton_, &QPushButton::clicked, this, &DuplicateFinderView::trashSelected);
  footer->addWidget(rescanButton_);
  footer->addWidget(smartSelectButton_);
  footer->addStretch(1);
  footer->addWidget(limitNote_);
  footer->addWidget(changedNote_);
  footer->addWidget(searchOnButton_);
  footer->addWidget(wastedLabel_);
  footer->addWidget(moveButton_);
  connect(model_, &DuplicateListModel::selectionChanged, this, &DuplicateFinderView::refresh);
  // A list shows only what is still there: what any clean moved leaves it.
  connect(&services_.trashMoves, &app::TrashMoves::moved, this, &DuplicateFinderView::dropMoved);

  startScan();
}

DuplicateFinderView::~DuplicateFinderView() {
  scanJob_.requestStop();
  // The list goes before the rows it asks for.
  delete list_;
}

QWidget* DuplicateFinderView::makeProgressView() {
  auto* view = new QWidget(this);
  view->setObjectName(QStringLiteral("scanProgress"));
  auto* column = makeProgressColumn(view);

  // Before the first report: the turning indicator.
  indicator_ = new app::ActivityIndicator(view);
  indicator_->setAccessibleName(QStringLiteral("Scanning for duplicate files"));
  indicatorLabel_ = new app::StyledLabel(fixed("Scanning for duplicate files…"), app::TextStyle::body,
                                         app::Foreground::secondary, view);
  indicatorLabel_->setObjectName(QStringLiteral("scanningLabel"));
  column->addWidget(indicator_, 0, Qt::AlignHCenter);
  column->addWidget(indicatorLabel_, 0, Qt::AlignHCenter);

  // From the first report on: the phase's text over a bar of the hashed share.
  std::tie(progressLabel_, progressBar_) = addLabelledBar(view, column, QStringLiteral("progress"));

  auto* stop = new QPushButton(fixed("Stop Scanning"), view);
  stop->setObjectName(QStringLiteral("stopScanningButton"));
  connect(stop, &QPushButton::clicked, this, [this] { scanJob_.requestStop(); });
  column->addWidget(stop, 0, Qt::AlignHCenter);
  column->addStretch(1);
  return view;
}

QWidget* DuplicateFinderView::makeMoveView() {
  auto* view = new QWidget(this);
  view->setObjectName(QStringLiteral("moveProgress"));
  auto* column = makeProgressColumn(view);
  std::tie(moveLabel_, moveBar_) = addLabelledBar(view, column, QStringLiteral("move"));
  // What moved before the stop stays in the Trash and in the history.
  stopMoveButton_ = new QPushButton(fixed("Stop Moving"), view);
  stopMoveButton_->setObjectName(QStringLiteral("stopMovingButton"));
  connect(stopMoveButton_, &QPushButton::clicked, this, [this] {
    moveJob_.requestStop();
    stopMoveButton_->setEnabled(false);
  });
  column->addWidget(stopMoveButton_, 0, Qt::AlignHCenter);
  column->addStretch(1);
  return view;
}

void DuplicateFinderView::startScan() {
  if (isMoving_) return;
  scanJob_.requestStop();
  isScanning_ = true;
  scanProgress_.reset();
  model_->setSelection({});
  const auto number = ++scanNumber_;
  refresh();
  using Report = std::function<void(engine::DuplicateScanProgress)>;
  scanJob_ = services_.jobs.runWithProgress<engine::DuplicateScanProgress>(
      this,
      [scanner = scanner_, limit = withoutLimit_ ? std::numeric_limits<std::int64_t>::max() : maxGroups](
          std::stop_token stop, const Report& report) {
        // A search of a hundred thousand files reports thousands of times; the bar shows a few
        // reports a second, and each new phase at once.
        app::ReportPacer pacer(kReportInterval);
        auto phase = engine::DuplicateScanProgress::Phase::sizing;
        auto found = scanner->searchDuplicates(
            limit,
            [&](const engine::DuplicateScanProgress& progress) {
              if (pacer.due(progress.phase != phase)) report(progress);
              phase = progress.phase;
            },
            stop);
        // The list and its proposal are made here, however many files it holds. A stopped
        // search shows what it found, with nothing proposed for cleanup.
        ScanOutcome outcome{std::make_shared<const DuplicateList>(found.groups), {}, found.stoppedAtLimit};
        if (!stop.stop_requested()) outcome.selection = outcome.list->smartSelection();
        return outcome;
      },
      [this, number](engine::DuplicateScanProgress progress) {
        if (number != scanNumber_) return;
        scanProgress_ = progress;
        refreshProgress();
      },
      [this, number](ScanOutcome outcome) {
        if (number == scanNumber_) finishScan(std::move(outcome));
      },
      [this, number](const QString& message) {
        if (number == scanNumber_) failScan(message);
      });
}

void DuplicateFinderView::finishScan(ScanOutcome outcome) {
  isScanning_ = false;
  scanFailure_.reset();
  scanProgress_.reset();
  stoppedAtLimit_ = outcome.stoppedAtLimit;
  limitNote_->setText(storage_texts::stoppedAtLimitNote(outcome.list->groupCount()));
  changedNote_->hide();
  model_->show(std::move(outcome.list), std::move(outcome.selection));
  dropMovedMeanwhile();
  refresh();
}

void DuplicateFinderView::failScan(const QString& message) {
  finishScan({std::make_shared<const DuplicateList>(), {}, false});
  scanFailure_ = QStringLiteral("The search for duplicate files failed: %1").arg(message);
  refresh();
}

void DuplicateFinderView::searchOn() {
  if (isMoving_) return;
  withoutLimit_ = true;
  startScan();
}

void DuplicateFinderView::smartSelect() { model_->setSelection(model_->list().smartSelection()); }

void DuplicateFinderView::trashSelected() {
  const auto count = model_->selectedCount();
  if (count == 0 || isMoving_ || isScanning_) return;
  if (count <= movesWithoutAsking) {
    startMove();
    return;
  }
  app::askToConfirm(this,
                    {storage_texts::moveConfirmationTitle(count),
                     fixed("The starred copy of each group stays where it is. What moves can be restored from the "
                           "Trash until you empty it."),
                     {},
                     fixed("Move to Trash"),
                     false},
                    [this] { startMove(); });
}

void DuplicateFinderView::startMove() {
  if (model_->selectedCount() == 0 || isMoving_ || isScanning_) return;
  isMoving_ = true;
  moveProgress_ = {0, model_->selectedCount()};
  stopMoveButton_->setEnabled(true);
  refresh();
  // The move belongs to the application: leaving the screen neither stops it nor loses its
  // history entry. Its plan is made on the worker from the list and selection as they are now.
  moveJob_ = services_.duplicateMoves.start(
      scanner_, [list = model_->sharedList(), selection = model_->selection()] { return list->movePlan(selection); },
      this,
      [this](app::DuplicateMoves::Progress progress) {
        moveProgress_ = progress;
        refreshMoveProgress();
      },
      [this](std::vector<engine::CopyOutcome> outcomes) { finishMove(std::move(outcomes)); });
}

void DuplicateFinderView::finishMove(std::vector<engine::CopyOutcome> outcomes) {
  const auto changed = static_cast<std::size_t>(std::count_if(
      outcomes.begin(), outcomes.end(), [](const auto& outcome) { return outcome.fate == engine::CopyFate::changed; }));
  changedNote_->setText(app::changedSinceScanText(changed));
  changedNote_->setVisible(changed > 0);
  // What moved leaves the list; a copy that stayed is still on disk and stays listed, unticked,
  // saying why. The new list is made on a worker too.
  services_.jobs.run(
      this,
      [list = model_->sharedList(), selection = model_->selection(), outcomes = std::move(outcomes)](std::stop_token) {
        return std::make_shared<const DuplicateList>(list->afterMove(selection, outcomes));
      },
      [this](std::shared_ptr<const DuplicateList> list) {
        isMoving_ = false;
        model_->show(std::move(list), {});
        dropMovedMeanwhile();
        refresh();
      });
}

void DuplicateFinderView::dropMoved(const std::filesystem::path& place) {
  movedMeanwhile_.push_back(place.native());
  // A clean tells of its moves one by one: the list is gone through once for those told together.
  if (movedMeanwhile_.size() == 1) {
    QMetaObject::invokeMethod(this, [this] { dropMovedMeanwhile(); }, Qt::QueuedConnection);
  }
}

void DuplicateFinderView::dropMovedMeanwhile() {
  // The list a search or a move ends with replaces the one shown, and a move's fates are told by
  // position in it: what moved meanwhile leaves that list.
  if (isScanning_ || isMoving_ || isDropping_ || movedMeanwhile_.empty()) return;
  isDropping_ = true;
  // A list of a hundred thousand files is gone through, and made anew, on a worker.
  struct Dropped {
    std::shared_ptr<const DuplicateList> list;
    DuplicateList::Selection selection;
    std::vector<std::string> places;
    std::optional<std::pair<DuplicateList, DuplicateList::Selection>> after;
  };
  services_.jobs.run(
      this,
      [list = model_->sharedList(), selection = model_->selection(),
       places = std::exchange(movedMeanwhile_, {})](std::stop_token) {
        auto after = list->withoutMoved(places, selection);
        return Dropped{list, selection, places, std::move(after)};
      },
      [this](Dropped dropped) {
        isDropping_ = false;
        if (dropped.list != model_->sharedList() || dropped.selection != model_->selection() || isScanning_ ||
            isMoving_) {
          // The list or its selection changed meanwhile: the places leave the list shown now.
          movedMeanwhile_.insert(movedMeanwhile_.end(), dropped.places.begin(), dropped.places.end());
        } else if (dropped.after) {
          model_->show(std::make_shared<const DuplicateList>(std::move(dropped.after->first)),
                       std::move(dropped.after->second));
          refresh();
        }
        dropMovedMeanwhile();
      },
      [this](const QString&) { isDropping_ = false; });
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
  setFraction(progressBar_, storage_texts::progressFraction(*scanProgress_));
}

void DuplicateFinderView::refreshMoveProgress() {
  const QString label = storage_texts::moveProgressLabel(moveProgress_.done, moveProgress_.total);
  moveLabel_->setText(label);
  moveBar_->setAccessibleName(label);
  setFraction(moveBar_, moveProgress_.total == 0 ? 0.0
                                                  : static_cast<double>(moveProgress_.done) /
                                                        static_cast<double>(moveProgress_.total));
}

void DuplicateFinderView::refresh() {
  const auto& list = model_->list();
  const bool hasGroups = list.groupCount() > 0;
  if (isScanning_) {
    refreshProgress();
    frame_->showContent(progressView_);
  } else if (isMoving_) {
    refreshMoveProgress();
    frame_->showContent(moveView_);
  } else if (scanFailure_) {
    frame_->showEmpty(*scanFailure_);
  } else if (!hasGroups) {
    frame_->showEmpty(fixed("No duplicate files found."));
  } else {
    frame_->showContent(list_);
  }
  const bool busy = isScanning_ || isMoving_;
  rescanButton_->setEnabled(!busy);
  // The list is hidden while a search or a move runs, and a selection made then would be of
  // what it hides.
  smartSelectButton_->setEnabled(hasGroups && !busy);
  wastedLabel_->setVisible(hasGroups);
  // Said until the next search ends, moves in between or not: the search found no more.
  limitNote_->setVisible(stoppedAtLimit_ && !isScanning_);
  searchOnButton_->setVisible(stoppedAtLimit_ && !isScanning_);
  searchOnButton_->setEnabled(!busy);
  wastedLabel_->setText(storage_texts::wastedSummary(list.totalWasted(), list.groupCount()));
  moveButton_->setText(storage_texts::moveButtonLabel(model_->selectedCount()));
  moveButton_->setEnabled(model_->selectedCount() > 0 && !busy);
}

}  // namespace morvantide::ui
