/*
 * Shows the confirmation sheet for uninstalling one application. At the top are its name and, when
 * a removal command is known, the command to run. The middle holds a list of the app and its
 * leftover files, and the bottom bar has Cancel, the total that will move and the confirm button.
 * On opening, the sheet searches for leftovers on the job runner behind a busy page, then fills
 * the list through showTraces. Confirming runs the move and its history recording on the worker
 * and reports the count of changes through uninstalled. loading_ and uninstalling_ gate the
 * controls, and refresh applies them and the total after each change.
 */
#include "ui/system/uninstall_confirmation_view.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

#include "app/kit/accessible_role.h"
#include "app/kit/busy_view.h"
#include "app/kit/elided_label.h"
#include "app/kit/list_screen_frame.h"
#include "app/kit/styled_label.h"
#include "app/kit/symbol_view.h"
#include "app/kit/text_formats.h"
#include "app/kit/tinted_button.h"
#include "app/kit/vesk_palette.h"
#include "core/byte_count_format.h"
#include "engine/cleaning/cleanup_recording.h"
#include "platform/paths.h"
#include "ui/storage/row_list.h"

namespace morvantide::ui {
namespace {

using app::Foreground;
using app::StyledLabel;
using app::TextStyle;

QString bytesText(std::int64_t bytes) { return app::toQString(formatByteCount(bytes)); }

// One line of the list: the label over the path (one line, shortened in the middle), then the size.
QWidget* traceRow(const QString& label, const QString& path, const QString& size) {
  // makeListRow gives a row whose layout is a QHBoxLayout; the static_cast relies on that.
  auto* row = makeListRow(QStringLiteral("traceRow"));
  auto* line = static_cast<QHBoxLayout*>(row->layout());
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  auto* name = new StyledLabel(label, TextStyle::subheadline);
  name->setObjectName(QStringLiteral("traceLabel"));
  name->setTextFormat(Qt::PlainText);
  auto* where = new app::ElidedLabel(path, TextStyle::caption, Foreground::secondary);
  where->setObjectName(QStringLiteral("tracePath"));
  texts->addWidget(name);
  texts->addWidget(where);
  line->addLayout(texts, 1);
  auto* sizeLabel = new StyledLabel(size, TextStyle::body, Foreground::secondary);
  sizeLabel->setObjectName(QStringLiteral("traceSize"));
  line->addWidget(sizeLabel);
  // The accessible row takes the label as its name, with the size and path after it, so a screen
  // reader gets what the row shows.
  app::setAccessibleRow(row, label, {size, path});
  return row;
}

}  // namespace

UninstallConfirmationView::UninstallConfirmationView(const app::ScreenServices& services, InstalledApp app,
                                                     std::shared_ptr<services::AppInventory> inventory,
                                                     QWidget* parent)
    : QDialog(parent), services_(services), app_(std::move(app)), inventory_(std::move(inventory)) {
  setObjectName(QStringLiteral("uninstallConfirmation"));
  setWindowTitle(QStringLiteral("Uninstall ") + app::toQString(app_.name()));
  // Window-modal: the sheet blocks only its parent window, not the whole application.
  setWindowModality(Qt::WindowModal);
  // The sheet stays at sheetWidth by sheetHeight however many rows the list gets.
  setFixedSize(sheetWidth, sheetHeight);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* header = new QHBoxLayout;
  header->setContentsMargins(app::ListScreenFrame::headerPadding, app::ListScreenFrame::headerPadding,
                             app::ListScreenFrame::headerPadding, app::ListScreenFrame::headerPadding);
  header->setSpacing(12);
  header->addWidget(new app::SymbolView("app.fill", app::VeskPalette::sapphire, 28, this));
  auto* titles = new QVBoxLayout;
  titles->setSpacing(4);
  auto* title = new StyledLabel(QStringLiteral("Uninstall ") + app::toQString(app_.name()), TextStyle::title2,
                                Foreground::primary, this);
  title->setObjectName(QStringLiteral("sheetTitle"));
  // The app name goes into the title, so plain text keeps any markup-like characters in it
  // literal.
  title->setTextFormat(Qt::PlainText);
  title->setWeight(QFont::DemiBold);
  titles->addWidget(title);
  titles->addWidget(new StyledLabel(
      QStringLiteral("Will move to Trash \u2014 fully recoverable until you empty it."), TextStyle::caption,
      Foreground::secondary, this));
  if (app_.removalCommand) {
    // The package manager removes what it installed; the command is shown, never run.
    auto* removal = new StyledLabel(
        QStringLiteral("Installed by your package manager: Morvantide moves only its leftovers. To remove the "
                       "application itself, run: ") +
            app::toQString(*app_.removalCommand),
        TextStyle::caption, Foreground::secondary, this);
    removal->setObjectName(QStringLiteral("removalCommand"));
    removal->setTextFormat(Qt::PlainText);
    removal->setWordWrap(true);
    // The command can be selected with the mouse, so the user can copy it.
    removal->setTextInteractionFlags(Qt::TextSelectableByMouse);
    titles->addWidget(removal);
  }
  header->addLayout(titles, 1);
  column->addLayout(header);
  column->addWidget(app::makeDivider(this));

  content_ = new QStackedWidget(this);
  auto* busy = new app::BusyView(QStringLiteral("Finding leftover files\u2026"), app::BusyView::defaultMinimumHeight,
                                 nullptr, content_);
  busy->setObjectName(QStringLiteral("findingLeftovers"));
  list_ = new RowList(content_);
  list_->setObjectName(QStringLiteral("traceList"));
  // A screen reader finds the list under the sheet's title.
  list_->setAccessibleName(windowTitle());
  content_->addWidget(busy);
  content_->addWidget(list_);
  column->addWidget(content_, 1);
  column->addWidget(app::makeDivider(this));

  auto* bar = new QHBoxLayout;
  bar->setSpacing(8);
  bar->setContentsMargins(app::ListScreenFrame::footerPadding, app::ListScreenFrame::footerPadding,
                          app::ListScreenFrame::footerPadding, app::ListScreenFrame::footerPadding);
  cancelButton_ = new QPushButton(QStringLiteral("Cancel"), this);
  cancelButton_->setObjectName(QStringLiteral("cancelButton"));
  // With autoDefault off, neither button becomes the dialog's default when it takes focus.
  cancelButton_->setAutoDefault(false);
  connect(cancelButton_, &QPushButton::clicked, this, &UninstallConfirmationView::reject);
  bar->addWidget(cancelButton_);
  bar->addStretch(1);
  total_ = new StyledLabel(QString(), TextStyle::body, Foreground::secondary, this);
  total_->setObjectName(QStringLiteral("totalText"));
  bar->addWidget(total_);
  // While the move runs, the small indicator stands in the button's place.
  confirmArea_ = new QStackedWidget(this);
  // The wording follows movable: an app that can itself move says everything goes, otherwise only
  // its leftovers.
  confirmButton_ = new app::TintedButton(app_.movable ? QStringLiteral("Move Everything to Trash")
                                                      : QStringLiteral("Move Leftovers to Trash"),
                                         app::TintedButton::Look::filled,
                                         app::ThemedColor(app::VeskPalette::garnet), confirmArea_);
  confirmButton_->setObjectName(QStringLiteral("confirmButton"));
  confirmButton_->setAutoDefault(false);
  connect(confirmButton_, &QPushButton::clicked, this, &UninstallConfirmationView::uninstall);
  auto* moving = new QWidget(confirmArea_);
  auto* movingLine = new QHBoxLayout(moving);
  movingLine->setContentsMargins(0, 0, 0, 0);
  auto* indicator = new app::ActivityIndicator(moving);
  indicator->setObjectName(QStringLiteral("uninstallingIndicator"));
  movingLine->addWidget(indicator, 0, Qt::AlignCenter);
  // Page 0 is the button and page 1 the indicator; refresh switches between them by uninstalling_.
  confirmArea_->addWidget(confirmButton_);
  confirmArea_->addWidget(moving);
  // The fixed size keeps the bar from shifting when the page changes; refresh sets that size from
  // the button.
  confirmArea_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  bar->addWidget(confirmArea_);
  column->addLayout(bar);

  // Sets the pages, buttons and total before any leftovers are known.
  refresh();

  if (!app_.bundleIdentifier) {
    // Without an identifier there is nothing to look for.
    showTraces({});
    return;
  }
  // The handle is kept so the destructor can ask the search to stop. The worker gets its own
  // copies of the inventory pointer and the app.
  search_ = services_.jobs.run(
      this,
      [inventory = inventory_, app = app_](std::stop_token) { return inventory->leftoverTraces(app); },
      [this](std::vector<LeftoverTrace> traces) { showTraces(std::move(traces)); },
      [this](const QString& message) {
        // A failed search still finishes loading, with no traces and the message shown under the
        // Leftover Files heading.
        showTraces({}, QStringLiteral("Leftover files could not be looked for: %1").arg(message));
      });
}

// Asks a search that is still running to stop when the sheet is destroyed.
UninstallConfirmationView::~UninstallConfirmationView() { search_.requestStop(); }

std::int64_t UninstallConfirmationView::totalBytes() const {
  // What stays installed is not counted: the total is what moves.
  std::int64_t total = app_.movable ? app_.sizeBytes.value_or(0) : 0;
  // Each trace adds its size, and an unknown app size counts as 0. A movable app of 500 bytes with
  // traces of 100 and 40 gives 640; the same app when not movable gives 140.
  for (const auto& trace : traces_) total += trace.sizeBytes;
  return total;
}

void UninstallConfirmationView::showTraces(std::vector<LeftoverTrace> traces, std::optional<QString> failure) {
  traces_ = std::move(traces);
  searchFailure_ = std::move(failure);
  // The search has ended, with or without a failure, so the list page and the confirm button can
  // now show.
  loading_ = false;
  rebuildList();
  refresh();
}

void UninstallConfirmationView::uninstall() {
  // Clicks before the search ends or during a move are ignored, so only one move runs and never on
  // a partial list.
  if (loading_ || uninstalling_) return;
  // Set before the job starts, so refresh disables Cancel and shows the indicator at once.
  uninstalling_ = true;
  refresh();
  // The move and its history entry belong together: both run on the worker, so nothing that
  // moved goes unrecorded, whatever happens to the window meanwhile.
  services_.jobs.run(
      this,
      [inventory = inventory_, &history = services_.cleanupHistory, &env = services_.environment, app = app_,
       traces = traces_](std::stop_token) {
        // The recording lasts for the whole worker call and is given each moved target under
        // historySource as it goes.
        engine::CleanupRecording recording(history, env, historySource);
        std::size_t changed = 0;
        (void)inventory->uninstall(
            app, traces,
            [&](std::size_t target) {
              // recordedTarget turns the moved target's index into the name and size that go into
              // history.
              auto moved = recordedTarget(app, traces, target);
              recording.moved(std::move(moved.name), moved.sizeBytes);
            },
            [&changed](std::size_t) { ++changed; });
        // The uninstall call's own result is discarded; only the count of changes reaches the
        // sheet.
        return changed;
      },
      [this](std::size_t changed) { finishUninstall(changed); }, [this](const QString&) { finishUninstall(); });
}

// Success and failure both end here; the failure path calls with the default argument.
void UninstallConfirmationView::finishUninstall(std::size_t changed) {
  uninstalling_ = false;
  refresh();
  // Emitted after refresh, so listeners see the controls enabled again.
  emit uninstalled(changed);
}

void UninstallConfirmationView::reject() {
  // Closing the sheet mid-move would leave the user not knowing what moved.
  if (uninstalling_) return;
  QDialog::reject();
  // cancelled is emitted after the dialog has been rejected, and only when no move is running.
  emit cancelled();
}

void UninstallConfirmationView::refresh() {
  // Index 0 is the busy view and index 1 the list.
  content_->setCurrentIndex(loading_ ? 0 : 1);
  total_->setText(QStringLiteral("Total: ") + bytesText(totalBytes()));
  cancelButton_->setEnabled(!uninstalling_);
  // Confirm needs the search finished, no move running and something to move: the app itself if
  // movable, otherwise at least one trace. An app that is not movable and has no traces cannot be
  // confirmed.
  confirmButton_->setEnabled(!loading_ && !uninstalling_ && (app_.movable || !traces_.empty()));
  // The indicator's spokes keep clear of its edges, so the button's height holds it.
  confirmArea_->setFixedSize(confirmButton_->sizeHint());
  confirmArea_->setCurrentIndex(uninstalling_ ? 1 : 0);
}

void UninstallConfirmationView::rebuildList() {
  list_->clear();
  // An application known only by its desktop entry (a Wine launcher, whose program is not one of
  // its own) is that entry, which also goes as its leftover: one row says both, with its size.
  const auto entry = std::find_if(traces_.begin(), traces_.end(), [&](const LeftoverTrace& trace) {
    // A trace matches when its url equals the app's url in standard form; find_if takes only the
    // first match.
    return trace.url == platform::standardPath(app_.url);
  });
  list_->addSectionHeader(QStringLiteral("The App"));
  list_->addRow(traceRow(QStringLiteral("Application"), app::toQString(app_.url.string()),
                         entry != traces_.end() ? bytesText(entry->sizeBytes) : sizeText(app_)));
  if (searchFailure_) {
    // The app alone is not "no leftovers" when they could not be looked for.
    list_->addSectionHeader(QStringLiteral("Leftover Files"));
    auto* note = new StyledLabel(*searchFailure_, TextStyle::callout, Foreground::secondary);
    note->setObjectName(QStringLiteral("leftoverSearchFailure"));
    note->setTextFormat(Qt::PlainText);
    note->setWordWrap(true);
    list_->addRow(note);
  }
  // An entry trace found above is shown as the app row and not counted again: with three traces,
  // one of them the entry, the header reads "Leftover Files (2)".
  const auto leftovers = traces_.size() - (entry != traces_.end() ? 1 : 0);
  // With no leftovers and no failure, no leftover section appears at all.
  if (leftovers > 0) {
    list_->addSectionHeader(QStringLiteral("Leftover Files (%1)").arg(leftovers));
    for (auto trace = traces_.begin(); trace != traces_.end(); ++trace) {
      if (trace == entry) continue;
      list_->addRow(
          traceRow(app::toQString(trace->label), app::toQString(trace->url.string()), bytesText(trace->sizeBytes)));
    }
  }
  list_->showRows();
}

}  // namespace morvantide::ui
