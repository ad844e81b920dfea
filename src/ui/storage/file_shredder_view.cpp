/*
 * Builds the File Shredder screen and takes a shred through its steps. The picker hands the chosen
 * paths to choose, which resolves links off the GUI thread and makes them the list if no later
 * choice came in meanwhile. confirmShred asks with every path named, then shred hands a copy of
 * the list to the shredder in a job. The files that failed come back as the new list, so only they
 * stay shown. Every change to selectedURLs_, isShredding_ or lastResult_ is followed by refresh,
 * and by rebuildList where the rows change; refresh alone decides which page, result line and
 * button state show.
 */
#include "ui/storage/file_shredder_view.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QStackedWidget>
#include <QStringList>
#include <QVBoxLayout>

#include "app/job_runner.h"
#include "app/kit/accessible_role.h"
#include "app/kit/confirmation_dialog.h"
#include "app/kit/elided_label.h"
#include "app/kit/file_chooser.h"
#include "app/kit/list_screen_frame.h"
#include "app/kit/styled_label.h"
#include "app/kit/symbol_view.h"
#include "app/kit/text_formats.h"
#include "app/kit/tinted_button.h"
#include "app/kit/vesk_palette.h"
#include "ui/storage/row_list.h"
#include "ui/storage/storage_screen_texts.h"

namespace morvantide::ui {
namespace {

using storage_texts::fixed;

// Overwriting reaches the bytes the file system hands out, not always the cells that held them.
const char* const kBestEffortNote =
    "On SSDs and on copy-on-write file systems (such as Btrfs), overwriting is best effort: the drive or the file "
    "system may keep earlier copies of the data where it cannot be overwritten.";

// Converts the path's native string for display; both the rows and the confirmation's list of
// paths use it, so the two show a path the same way.
QString pathText(const std::filesystem::path& path) { return app::toQString(path.native()); }

}  // namespace

FileShredderView::FileShredderView(const app::ScreenServices& services, QWidget* parent)
    : FileShredderView(services, services.fileShredder, parent) {}

FileShredderView::FileShredderView(const app::ScreenServices& services, const engine::FileShredder& shredder,
                                   QWidget* parent)
    : QWidget(parent), services_(services), shredder_(shredder) {
  setObjectName(QStringLiteral("fileShredder"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  frame_ = new app::ListScreenFrame(
      fixed("File Shredder"),
      fixed("Shreds only files you pick yourself, one at a time, through the system file picker. It deletes "
            "permanently, as Delete Forever in File Recovery does; nothing can bring the file back. Everything else "
            "in the app uses the Trash."),
      this);
  layout->addWidget(frame_);
  auto* note = new app::StyledLabel(QString::fromUtf8(kBestEffortNote), app::TextStyle::caption,
                                    app::Foreground::secondary, this);
  note->setObjectName(QStringLiteral("bestEffortNote"));
  note->setWordWrap(true);
  frame_->header()->addWidget(note);

  // The content: the chosen files or the empty state, then the result line once there is one.
  auto* content = new QWidget(this);
  content->setObjectName(QStringLiteral("shredderContent"));
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  // Shows one page at a time: emptyState_ while nothing is chosen, list_ otherwise; refresh picks
  // which.
  files_ = new QStackedWidget(content);

  emptyState_ = new QWidget(files_);
  emptyState_->setObjectName(QStringLiteral("shredderEmptyState"));
  auto* empty = new QVBoxLayout(emptyState_);
  empty->setSpacing(12);
  empty->addStretch(1);
  empty->addWidget(new app::SymbolView("scissors", app::VeskPalette::emerald, 40, emptyState_), 0, Qt::AlignHCenter);
  auto* emptyText = new app::StyledLabel(fixed("Choose files to securely delete."), app::TextStyle::body,
                                         app::Foreground::secondary, emptyState_);
  empty->addWidget(emptyText, 0, Qt::AlignHCenter);
  auto* chooseFirst = new app::TintedButton(fixed("Choose Files…"), app::TintedButton::Look::filled, std::nullopt,
                                            emptyState_);
  chooseFirst->setObjectName(QStringLiteral("chooseFilesEmptyButton"));
  // The footer's button of the same words stands beside it: a reader tells this one by the line above it.
  chooseFirst->setAccessibleDescription(emptyText->text());
  connect(chooseFirst, &QPushButton::clicked, this, &FileShredderView::pickFiles);
  empty->addWidget(chooseFirst, 0, Qt::AlignHCenter);
  empty->addStretch(1);
  files_->addWidget(emptyState_);

  list_ = new RowList(files_);
  list_->setObjectName(QStringLiteral("shredList"));
  // A screen reader finds the list under the screen's name.
  list_->setAccessibleName(frame_->title()->text());
  files_->addWidget(list_);
  column->addWidget(files_, 1);

  // Hidden until a shred has ended: refresh shows it only while lastResult_ holds a text.
  resultLine_ = new QWidget(content);
  auto* result = new QVBoxLayout(resultLine_);
  result->setContentsMargins(0, 0, 0, 0);
  result->setSpacing(0);
  result->addWidget(app::makeDivider(resultLine_));
  resultLabel_ = new app::StyledLabel(QString(), app::TextStyle::caption, app::Foreground::secondary, resultLine_);
  resultLabel_->setObjectName(QStringLiteral("shredResult"));
  resultLabel_->setMargin(8);
  result->addWidget(resultLabel_);
  column->addWidget(resultLine_);
  frame_->showContent(content);

  auto* footer = frame_->footer();
  chooseButton_ = new QPushButton(fixed("Choose Files…"), this);
  chooseButton_->setObjectName(QStringLiteral("chooseFilesButton"));
  connect(chooseButton_, &QPushButton::clicked, this, &FileShredderView::pickFiles);
  // Starts with no text; refresh sets it to Shred Permanently or Shredding… and enables it only
  // with files listed and no shred running.
  shredButton_ = new app::TintedButton(QString(), app::TintedButton::Look::filled, app::VeskPalette::garnet, this);
  shredButton_->setObjectName(QStringLiteral("shredButton"));
  connect(shredButton_, &QPushButton::clicked, this, &FileShredderView::confirmShred);
  footer->addWidget(chooseButton_);
  footer->addStretch(1);
  footer->addWidget(shredButton_);

  // Sets the first state: no files, so the empty page shows, the result line is hidden and Shred
  // is disabled.
  refresh();
}

void FileShredderView::pickFiles() {
  // Starts in the home directory; the picked paths go to choose, which replaces the whole list
  // rather than adding to it.
  services_.fileChooser.chooseFilesToOpen(
      this, fixed("Choose files to permanently and securely delete."), services_.environment.homeDirectory(),
      [this](std::vector<std::filesystem::path> files) { choose(std::move(files)); });
}

void FileShredderView::choose(std::vector<std::filesystem::path> files) {
  // Numbers this choice. With two quick picks the first gets 1 and the second 2; if the first
  // one's resolution ends after the second was made, it finds choices_ at 2 and is dropped.
  const std::uint64_t choice = ++choices_;
  services_.jobs.run(
      this,
      [&fs = services_.fileSystem, files = std::move(files)](std::stop_token) {
        // A link picked as the file itself stays a link, which the shredder refuses.
        std::vector<std::filesystem::path> real;
        // Resolves each path in the picker's order, so the list keeps that order; two picks that
        // resolve to the same file stay as two entries.
        for (const auto& file : files) real.push_back(platform::physicalPath(fs, file));
        return real;
      },
      [this, choice](std::vector<std::filesystem::path> real) {
        // A later choice, made while this one was resolved, replaces it.
        if (choice != choices_) return;
        selectedURLs_ = std::move(real);
        // A new list clears the last shred's result line.
        lastResult_.reset();
        rebuildList();
        refresh();
      });
}

void FileShredderView::confirmShred() {
  // Returns when there is nothing to shred or a shred is already running; the button is disabled
  // then, but this also guards a call that arrives anyway.
  if (selectedURLs_.empty() || isShredding_) return;
  QStringList paths;
  for (const auto& url : selectedURLs_) paths.push_back(pathText(url));
  // Lists every path in the dialog; shred runs only from its confirming callback.
  app::askToConfirm(this,
                    {storage_texts::shredConfirmationTitle(selectedURLs_.size()),
                     fixed("This overwrites the file contents three times, then deletes them. This cannot be undone — "
                           "there is no Trash, no recovery.") +
                         QStringLiteral("\n\n") + QString::fromUtf8(kBestEffortNote),
                     paths, fixed("Shred Permanently"), true},
                    [this] { shred(); });
}

void FileShredderView::shred() {
  // A second confirmation while a shred runs is ignored here, because the flag is set before the
  // job starts, so two shreds of the list never run at once.
  if (isShredding_) return;
  isShredding_ = true;
  // Shows Shredding… and disables the button before the job starts.
  refresh();
  // Never asked to stop: a shred that is cut short would leave files half overwritten.
  services_.jobs.run(
      this, [&shredder = shredder_, files = selectedURLs_](std::stop_token) { return shredder.shred(files); },
      [this, count = selectedURLs_.size()](std::vector<std::filesystem::path> failed) {
        // Counts the list as it was when the shred began: shredding 5 files with 2 failures gives
        // shredResult(5, 2).
        lastResult_ = storage_texts::shredResult(count, failed.size());
        // Makes the failed files the list, so they can be shredded again; when none failed, the
        // empty page shows.
        selectedURLs_ = std::move(failed);
        isShredding_ = false;
        rebuildList();
        refresh();
      });
}

void FileShredderView::rebuildList() {
  // Makes the rows anew from selectedURLs_ each time, never updating them in place.
  list_->clear();
  for (const auto& url : selectedURLs_) {
    auto* row = makeListRow(QStringLiteral("shredRow"));
    auto* path =
        new app::ElidedLabel(pathText(url), app::TextStyle::body, app::Foreground::primary, Qt::ElideMiddle, row);
    path->setObjectName(QStringLiteral("shredPath"));
    row->layout()->addWidget(path);
    // A screen reader reads the row as the file's name, then its folder.
    app::setAccessibleRow(row, app::toQString(url.filename().string()),
                          {storage_texts::trashedFromText(url.parent_path(), services_.environment.homeDirectory())});
    list_->addRow(row);
  }
  list_->showRows();
}

void FileShredderView::refresh() {
  // The cast gives both arms of the conditional one type.
  files_->setCurrentWidget(selectedURLs_.empty() ? emptyState_ : static_cast<QWidget*>(list_));
  resultLine_->setVisible(lastResult_.has_value());
  resultLabel_->setText(lastResult_.value_or(QString()));
  shredButton_->setText(isShredding_ ? fixed("Shredding…") : fixed("Shred Permanently"));
  shredButton_->setEnabled(!selectedURLs_.empty() && !isShredding_);
}

}  // namespace morvantide::ui
