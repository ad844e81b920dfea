/*
 * Lists the user's Trash and lets each entry be restored to the Desktop or deleted for good.
 * Reading the Trash, counting aging entries, restoring and deleting each run as a job given
 * browser_. Each answer then updates the model, the aging banner or the message line.
 * TrashListModel holds the entries, and TrashRows builds a row of widgets for whichever entry
 * LazyRowList asks for. refresh chooses between the busy view, an empty or failure note, and the
 * list.
 */
#include "ui/storage/file_recovery_view.h"

#include <QAbstractListModel>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "app/kit/accessible_role.h"
#include "app/kit/busy_view.h"
#include "app/kit/confirmation_dialog.h"
#include "app/kit/elided_label.h"
#include "app/kit/glass_card.h"
#include "app/kit/list_screen_frame.h"
#include "app/kit/reveal_button.h"
#include "app/kit/styled_label.h"
#include "app/kit/symbol_view.h"
#include "app/kit/text_formats.h"
#include "app/kit/tinted_button.h"
#include "app/kit/vesk_palette.h"
#include "core/byte_count_format.h"
#include "ui/storage/lazy_row_list.h"
#include "ui/storage/row_list.h"
#include "ui/storage/storage_screen_texts.h"

namespace morvantide::ui {
namespace {

using storage_texts::fixed;

// The name the user gave the entry, not the Trash's own ("report.txt", not "report.txt.2").
QString nameOf(const FileRecoveryView::TrashedItem& item) { return app::toQString(item.originalName()); }

}  // namespace

// The Trash's entries as the list shows them: one row per entry, its name as the display role.
class TrashListModel final : public QAbstractListModel {
 public:
  using TrashedItem = engine::TrashBrowser::TrashedItem;
  using QAbstractListModel::QAbstractListModel;

  int rowCount(const QModelIndex& parent = {}) const override {
    // A flat list: only the invisible root has rows.
    return parent.isValid() ? 0 : static_cast<int>(items_.size());
  }
  QVariant data(const QModelIndex& index, int role) const override {
    // Only the display role carries data; the rows' widgets come from TrashRows.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid) || role != Qt::DisplayRole) return {};
    return nameOf(items_[static_cast<std::size_t>(index.row())]);
  }

  const std::vector<TrashedItem>& items() const { return items_; }
  void setItems(std::vector<TrashedItem> items) {
    // A reset, so any view rebuilds its rows from the new entries.
    beginResetModel();
    items_ = std::move(items);
    endResetModel();
  }
  void remove(const TrashedItem& item) {
    // Entries are matched by equality. An entry already gone, for example after a reload, is left
    // alone.
    const auto found = std::find(items_.begin(), items_.end(), item);
    if (found == items_.end()) return;
    const int row = static_cast<int>(found - items_.begin());
    beginRemoveRows({}, row, row);
    items_.erase(found);
    endRemoveRows();
  }

 private:
  std::vector<TrashedItem> items_;
};

// The row of each entry: its symbol, its name over the folder it was trashed from, the date it
// was trashed, its size, and the buttons that reveal, restore and remove it. A row is as tall as
// a sample of its kind: with the folder's line or without.
class TrashRows final : public RowMaker {
 public:
  explicit TrashRows(FileRecoveryView& view) : view_(view) {
    // Two sample rows are built once, one with an original path and one without. They are measured
    // and then freed by unique_ptr, so their placeholder contents matter only for their height.
    std::unique_ptr<QWidget> plain(makeRowFor(TrashedItem("/x", 0, std::nullopt)));
    std::unique_ptr<QWidget> placed(makeRowFor(TrashedItem("/x", 0, std::nullopt, "/x")));
    plainHeight_ = plain->sizeHint().height();
    placedHeight_ = placed->sizeHint().height();
  }

  int rowHeight(int row) const override {
    // The height is chosen only by whether the entry has an original path, that is, by whether its
    // row has the folder line.
    return view_.items()[static_cast<std::size_t>(row)].originalPath ? placedHeight_ : plainHeight_;
  }
  // A fresh row is built for the entry at `row` of the model each time the list asks for one.
  QWidget* makeRow(int row) override { return makeRowFor(view_.items()[static_cast<std::size_t>(row)]); }
  void refreshRow(QWidget*, int) override {}

 private:
  using TrashedItem = FileRecoveryView::TrashedItem;

  QWidget* makeRowFor(const TrashedItem& item) {
    auto* row = makeListRow(QStringLiteral("trashRow"));
    // The row from makeListRow is taken to have a horizontal layout.
    auto* layout = static_cast<QHBoxLayout*>(row->layout());
    layout->addWidget(new app::SymbolView("trash", app::VeskPalette::emerald, 16, row));
    // The name over the folder it was trashed from, as the user knew them.
    auto* place = new QVBoxLayout;
    place->setSpacing(0);
    auto* name =
        new app::ElidedLabel(nameOf(item), app::TextStyle::body, app::Foreground::primary, Qt::ElideMiddle, row);
    name->setObjectName(QStringLiteral("itemName"));
    place->addWidget(name);
    // Made even when there is no folder, as empty text, so the accessibility details always hold
    // size, folder and date in that order.
    const QString folderText =
        item.originalPath ? storage_texts::trashedFromText(item.originalPath->parent_path(),
                                                           view_.services_.environment.homeDirectory())
                          : QString();
    if (item.originalPath) {
      auto* folder = new app::ElidedLabel(folderText, app::TextStyle::caption, app::Foreground::secondary,
                                          Qt::ElideMiddle, row);
      folder->setObjectName(QStringLiteral("itemFolder"));
      place->addWidget(folder);
    }
    layout->addLayout(place, 1);
    const QString dateText = item.dateTrashed ? app::abbreviatedDateTimeText(*item.dateTrashed) : QString();
    if (item.dateTrashed) {
      auto* date = new app::StyledLabel(dateText, app::TextStyle::caption, app::Foreground::secondary, row);
      date->setObjectName(QStringLiteral("itemDate"));
      layout->addWidget(date);
    }
    const QString sizeText = app::toQString(formatByteCount(item.sizeBytes));
    auto* size = new app::StyledLabel(sizeText, app::TextStyle::body, app::Foreground::secondary, row);
    size->setObjectName(QStringLiteral("itemSize"));
    layout->addWidget(size);
    // A screen reader reads the row as the entry's name, then its size, where it came from and when,
    // and its buttons by what they do to that entry.
    const QStringList details{sizeText, folderText, dateText};
    // The row and its reveal button get the same details, so a screen reader hears the entry the
    // same way from both.
    app::setAccessibleRow(row, nameOf(item), details);
    auto* reveal = new app::RevealButton(view_.services_.workspace, item.url, row);
    reveal->describeItem(nameOf(item), details);
    layout->addWidget(reveal);
    auto* restoreButton = new QPushButton(fixed("Restore to Desktop"), row);
    restoreButton->setObjectName(QStringLiteral("restoreButton"));
    app::setAccessibleRowButton(restoreButton, QStringLiteral("Restore %1 to Desktop"), nameOf(item), details);
    // The entry is captured by value, so the button acts on the entry its row was built for. The
    // view is the connection's context.
    QObject::connect(restoreButton, &QPushButton::clicked, &view_, [this, item] { view_.restore(item); });
    layout->addWidget(restoreButton);
    auto* deleteButton = new app::TintedButton(fixed("Delete Forever"), app::TintedButton::Look::textOnly,
                                               app::VeskPalette::garnet, row);
    deleteButton->setObjectName(QStringLiteral("deleteForeverButton"));
    app::setAccessibleRowButton(deleteButton, QStringLiteral("Delete %1 Forever"), nameOf(item), details);
    QObject::connect(deleteButton, &QPushButton::clicked, &view_, [this, item] { view_.deleteForever(item); });
    layout->addWidget(deleteButton);
    return row;
  }

  FileRecoveryView& view_;
  int plainHeight_ = 0;
  int placedHeight_ = 0;
};

FileRecoveryView::FileRecoveryView(const app::ScreenServices& services, QWidget* parent)
    : QWidget(parent),
      services_(services),
      browser_(services.makeTrashBrowser()),
      model_(new TrashListModel(this)),
      rows_(std::make_unique<TrashRows>(*this)) {
  setObjectName(QStringLiteral("fileRecovery"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  frame_ = new app::ListScreenFrame(
      fixed("File Recovery"),
      fixed("Browses your own Trash (~/.Trash). This can restore anything still sitting in the Trash; it cannot "
            "recover files after the Trash has been emptied — no app can do that reliably without specialized "
            "data-recovery tools."),
      this);
  layout->addWidget(frame_);

  // The aging banner, on a card under the explanation.
  auto* bannerContent = new QWidget;
  auto* bannerRow = new QHBoxLayout(bannerContent);
  bannerRow->setContentsMargins(0, 0, 0, 0);
  bannerRow->setSpacing(10);
  auto* clock = new app::SymbolView("clock.badge.exclamationmark.fill", app::VeskPalette::amber, 18, bannerContent);
  bannerRow->addWidget(clock, 0, Qt::AlignTop);
  bannerText_ = new app::StyledLabel(QString(), app::TextStyle::callout, app::Foreground::primary, bannerContent);
  bannerText_->setObjectName(QStringLiteral("agingText"));
  bannerText_->setWordWrap(true);
  bannerRow->addWidget(bannerText_, 1, Qt::AlignTop);
  // Apart from the explanation by the header's padding, and gone with it when hidden.
  banner_ = new QWidget(this);
  banner_->setObjectName(QStringLiteral("agingBanner"));
  auto* bannerBox = new QVBoxLayout(banner_);
  bannerBox->setContentsMargins(0, app::ListScreenFrame::headerPadding - frame_->header()->spacing(), 0, 0);
  bannerBox->addWidget(new app::GlassCard(bannerContent, banner_));
  frame_->header()->addWidget(banner_);

  // Why the last restore or removal did not happen, until the next one.
  message_ = new QWidget(this);
  message_->setObjectName(QStringLiteral("actionMessage"));
  auto* messageRow = new QHBoxLayout(message_);
  messageRow->setContentsMargins(0, 8, 0, 0);
  messageRow->setSpacing(8);
  doneSymbol_ = new app::SymbolView("checkmark.circle.fill", app::VeskPalette::emerald, 16, message_);
  doneSymbol_->setObjectName(QStringLiteral("actionDoneSymbol"));
  warningSymbol_ = new app::SymbolView("exclamationmark.triangle.fill", app::VeskPalette::amber, 16, message_);
  warningSymbol_->setObjectName(QStringLiteral("actionWarningSymbol"));
  messageRow->addWidget(doneSymbol_, 0, Qt::AlignTop);
  messageRow->addWidget(warningSymbol_, 0, Qt::AlignTop);
  messageText_ = new app::StyledLabel(QString(), app::TextStyle::callout, app::Foreground::primary, message_);
  messageText_->setObjectName(QStringLiteral("actionMessageText"));
  messageText_->setWordWrap(true);
  messageRow->addWidget(messageText_, 1);
  // Hidden until say gives it a message.
  message_->hide();
  frame_->header()->addWidget(message_);

  loading_ = new app::BusyView(fixed("Reading ~/.Trash…"), 0, nullptr, this);
  loading_->setObjectName(QStringLiteral("trashLoading"));
  // The list takes its rows from model_ and rows_, both made before it.
  list_ = new LazyRowList(*model_, *rows_, this);
  list_->setObjectName(QStringLiteral("trashList"));
  // A screen reader finds the list under the screen's name.
  list_->setAccessibleName(frame_->title()->text());

  // The Trash is read as soon as the screen is built.
  load();
}

FileRecoveryView::~FileRecoveryView() {
  // Only the reading and the aging count keep handles here, and both are asked to stop before the
  // screen goes.
  loadJob_.requestStop();
  agingJob_.requestStop();
  // The list goes before the rows it asks for.
  delete list_;
}

const std::vector<FileRecoveryView::TrashedItem>& FileRecoveryView::items() const { return model_->items(); }

// Answers about an entry check this first. An entry that a reload or another action took out of
// the list then changes nothing.
bool FileRecoveryView::isListed(const TrashedItem& item) const {
  return std::find(items().begin(), items().end(), item) != items().end();
}

void FileRecoveryView::load() {
  // A reading still running is asked to stop before another starts, and the busy view shows until
  // an answer comes.
  loadJob_.requestStop();
  isLoading_ = true;
  refresh();
  loadJob_ = services_.jobs.run(
      this,
      [browser = browser_](std::stop_token) {
        // The figures come from a second reading, as the banner has always counted the Trash afresh.
        Listing listing;
        listing.items = browser->items();
        listing.aging = browser->agingSummary(engine::TrashBrowser::defaultAgingDays);
        return listing;
      },
      [this](Listing listing) {
        model_->setItems(std::move(listing.items));
        agingSummary_ = listing.aging;
        // A good read clears an earlier failure, so refresh shows the list or the empty note
        // again.
        loadFailure_.reset();
        isLoading_ = false;
        refresh();
      },
      [this](const QString& message) {
        // On failure the list is emptied and the message is kept, and refresh shows it in place of
        // the list.
        model_->setItems({});
        agingSummary_ = {};
        loadFailure_ = QStringLiteral("The Trash could not be read: %1").arg(message);
        isLoading_ = false;
        refresh();
      });
}

void FileRecoveryView::restore(const TrashedItem& item) {
  services_.jobs.run(
      this,
      [browser = browser_, item, &fs = services_.fileSystem,
       desktopFolder = services_.desktopFolder](std::stop_token) {
        // The Desktop folder is looked up inside the job, each time a restore runs.
        const auto desktop = desktopFolder();
        // Without a Desktop folder, the lookup's own error message is carried back for the text
        // shown.
        if (!desktop) return Restored{Restore::noFolder, {}, desktop.error().message};
        // On success the folder used is carried back, so the message can name it.
        if (browser->restoreToDesktop(item, *desktop)) return Restored{Restore::restored, *desktop, {}};
        // The usual reason, worth naming: the Desktop already has an entry of that name.
        return Restored{fs.status(*desktop / item.originalName(), platform::FollowLinks::no) ? Restore::nameTaken
                                                                                            : Restore::failed,
                        *desktop, {}};
      },
      [this, item](const Restored& restored) {
        // The entry may have left the list since the job started; then nothing is shown.
        if (!isListed(item)) return;
        switch (restored.outcome) {
          case Restore::restored:
            // Removes the row and recounts the aging entries before saying where the entry went.
            drop(item);
            // The Desktop may not be the one user-dirs.dirs names: the message says where it went.
            say(QStringLiteral("“%1” was restored to %2.")
                    .arg(nameOf(item),
                         storage_texts::trashedFromText(restored.folder, services_.environment.homeDirectory())),
                Tone::done);
            break;
          case Restore::noFolder:
            say(QStringLiteral("“%1” was not restored: %2.")
                    .arg(nameOf(item), app::toQString(restored.error)));
            break;
          case Restore::nameTaken:
            say(QStringLiteral("“%1” was not restored: the Desktop already has an item with that name.")
                    .arg(nameOf(item)));
            break;
          case Restore::failed:
            say(QStringLiteral("“%1” could not be restored to the Desktop.").arg(nameOf(item)));
            break;
        }
      });
}

void FileRecoveryView::deleteForever(const TrashedItem& item) {
  // Nothing happens unless the user confirms; only then does removeForever start the job.
  app::askToConfirm(this,
                    {QStringLiteral("Delete “%1” forever?").arg(nameOf(item)),
                     QStringLiteral("It is removed from the Trash for good and cannot be restored."),
                     {},
                     fixed("Delete Forever"),
                     true},
                    [this, item] { removeForever(item); });
}

void FileRecoveryView::removeForever(const TrashedItem& item) {
  services_.jobs.run(
      this, [browser = browser_, item](std::stop_token) { return browser->deleteForever(item); },
      [this, item](const engine::TrashBrowser::Outcome& outcome) {
        if (!isListed(item)) return;
        using Kind = engine::TrashBrowser::Outcome::Kind;
        switch (outcome.kind) {
          case Kind::done:
            drop(item);
            // An empty message hides the message line, so a warning left over from an earlier
            // action goes away.
            say({});
            break;
          case Kind::changed:
            // Another program put something else under its name, or took it: what the list shows
            // is no longer there to delete.
            say(QStringLiteral("“%1” was not deleted: it changed in the Trash since this list was read. The list "
                               "now shows the Trash as it is.")
                    .arg(nameOf(item)));
            load();
            break;
          case Kind::holdsMount:
            say(QStringLiteral("“%1” was not deleted: a disk or folder is mounted inside it, at %2, and deleting "
                               "would remove what is on it. Unmount it first, then delete “%1” again.")
                    .arg(nameOf(item), storage_texts::trashedFromText(outcome.mountPoint,
                                                                      services_.environment.homeDirectory())));
            break;
          case Kind::failed:
            say(QStringLiteral("“%1” could not be deleted.").arg(nameOf(item)));
            break;
        }
      });
}

void FileRecoveryView::drop(const TrashedItem& item) {
  model_->remove(item);
  refresh();
  // Removing an entry can change how many entries count as aging, so the banner's count is read
  // again.
  readAging();
}

void FileRecoveryView::readAging() {
  // What left the Trash no longer counts: the banner shows the Trash as it is now.
  agingJob_.requestStop();
  agingJob_ = services_.jobs.run(
      this,
      [browser = browser_](std::stop_token) {
        return browser->agingSummary(engine::TrashBrowser::defaultAgingDays);
      },
      [this](engine::TrashBrowser::AgingSummary aging) {
        agingSummary_ = aging;
        refresh();
      });
}

void FileRecoveryView::say(const QString& message, Tone tone) {
  // The tone shows at most one symbol, and an empty message hides the whole line whatever the
  // tone.
  messageText_->setText(message);
  doneSymbol_->setVisible(tone == Tone::done);
  warningSymbol_->setVisible(tone == Tone::warning);
  message_->setVisible(!message.isEmpty());
}

void FileRecoveryView::refresh() {
  // The banner shows once at least one entry counts as aging; its text is set whether it is shown
  // or not.
  banner_->setVisible(agingSummary_.count >= 1);
  bannerText_->setText(storage_texts::agingBannerText(agingSummary_));
  // While a reading runs, the busy view shows even over an earlier failure. Otherwise the failure
  // comes first, then the empty note, then the list.
  if (isLoading_) {
    frame_->showContent(loading_);
  } else if (loadFailure_) {
    // A Trash that could not be read is not an empty one.
    frame_->showEmpty(*loadFailure_);
  } else if (items().empty()) {
    frame_->showEmpty(fixed("Your Trash is empty."));
  } else {
    frame_->showContent(list_);
  }
}

}  // namespace morvantide::ui
