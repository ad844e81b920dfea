#include "ui/storage/file_recovery_view.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "app/busy_view.h"
#include "app/confirmation_dialog.h"
#include "app/elided_label.h"
#include "app/glass_card.h"
#include "app/list_screen_frame.h"
#include "app/reveal_button.h"
#include "app/styled_label.h"
#include "app/symbol_view.h"
#include "app/text_formats.h"
#include "app/tinted_button.h"
#include "app/vesk_palette.h"
#include "core/byte_count_format.h"
#include "ui/storage/row_list.h"
#include "ui/storage/storage_screen_texts.h"

namespace morvantide::ui {
namespace {

using storage_texts::fixed;

// The name the user gave the entry, not the Trash's own ("report.txt", not "report.txt.2").
QString nameOf(const FileRecoveryView::TrashedItem& item) { return QString::fromStdString(item.originalName()); }

}  // namespace

FileRecoveryView::FileRecoveryView(const app::ScreenServices& services, QWidget* parent)
    : QWidget(parent), services_(services), browser_(services.makeTrashBrowser()) {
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
  messageRow->addWidget(new app::SymbolView("exclamationmark.triangle.fill", app::VeskPalette::amber, 16, message_),
                        0, Qt::AlignTop);
  messageText_ = new app::StyledLabel(QString(), app::TextStyle::callout, app::Foreground::primary, message_);
  messageText_->setObjectName(QStringLiteral("actionMessageText"));
  messageText_->setWordWrap(true);
  messageRow->addWidget(messageText_, 1);
  message_->hide();
  frame_->header()->addWidget(message_);

  loading_ = new app::BusyView(fixed("Reading ~/.Trash…"), 0, nullptr, this);
  loading_->setObjectName(QStringLiteral("trashLoading"));
  list_ = new RowList(this);
  list_->setObjectName(QStringLiteral("trashList"));

  load();
}

FileRecoveryView::~FileRecoveryView() { loadJob_.requestStop(); }

void FileRecoveryView::load() {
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
        items_ = std::move(listing.items);
        agingSummary_ = listing.aging;
        isLoading_ = false;
        rebuildList();
        refresh();
      });
}

void FileRecoveryView::restore(const TrashedItem& item) {
  services_.jobs.run(
      this,
      [browser = browser_, item, &fs = services_.fileSystem,
       desktopFolder = services_.desktopFolder](std::stop_token) {
        const auto desktop = desktopFolder();
        if (!desktop) return Restore::failed;
        if (browser->restoreToDesktop(item, *desktop)) return Restore::restored;
        // The usual reason, worth naming: the Desktop already has an entry of that name.
        return fs.status(*desktop / item.originalName(), platform::FollowLinks::no) ? Restore::nameTaken
                                                                                    : Restore::failed;
      },
      [this, item](Restore outcome) {
        // A second press on a row that is gone already: the first one did it.
        if (std::find(items_.begin(), items_.end(), item) == items_.end()) return;
        switch (outcome) {
          case Restore::restored:
            drop(item);
            say({});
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
      [this, item](bool removed) {
        if (std::find(items_.begin(), items_.end(), item) == items_.end()) return;
        if (removed) {
          drop(item);
          say({});
        } else {
          say(QStringLiteral("“%1” could not be deleted.").arg(nameOf(item)));
        }
      });
}

void FileRecoveryView::drop(const TrashedItem& item) {
  // The banner keeps the figures of the last reading.
  std::erase(items_, item);
  if (const auto row = rows_.find(item.id); row != rows_.end()) {
    delete row->second;
    rows_.erase(row);
  }
  refresh();
}

void FileRecoveryView::say(const QString& message) {
  messageText_->setText(message);
  message_->setVisible(!message.isEmpty());
}

QWidget* FileRecoveryView::makeRow(const TrashedItem& item) {
  auto* row = makeListRow(QStringLiteral("trashRow"));
  auto* layout = static_cast<QHBoxLayout*>(row->layout());
  layout->addWidget(new app::SymbolView("trash", app::VeskPalette::emerald, 16, row));
  // The name over the folder it was trashed from, as the user knew them.
  auto* place = new QVBoxLayout;
  place->setSpacing(0);
  auto* name = new app::ElidedLabel(nameOf(item), app::TextStyle::body, app::Foreground::primary, Qt::ElideMiddle, row);
  name->setObjectName(QStringLiteral("itemName"));
  place->addWidget(name);
  if (item.originalPath) {
    auto* folder = new app::ElidedLabel(
        storage_texts::trashedFromText(item.originalPath->parent_path(), services_.environment.homeDirectory()),
        app::TextStyle::caption, app::Foreground::secondary, Qt::ElideMiddle, row);
    folder->setObjectName(QStringLiteral("itemFolder"));
    place->addWidget(folder);
  }
  layout->addLayout(place, 1);
  if (item.dateTrashed) {
    auto* date = new app::StyledLabel(app::abbreviatedDateTimeText(*item.dateTrashed), app::TextStyle::caption,
                                      app::Foreground::secondary, row);
    date->setObjectName(QStringLiteral("itemDate"));
    layout->addWidget(date);
  }
  auto* size = new app::StyledLabel(app::toQString(formatByteCount(item.sizeBytes)), app::TextStyle::body,
                                    app::Foreground::secondary, row);
  size->setObjectName(QStringLiteral("itemSize"));
  layout->addWidget(size);
  layout->addWidget(new app::RevealButton(services_.workspace, item.url, row));
  auto* restoreButton = new QPushButton(fixed("Restore to Desktop"), row);
  restoreButton->setObjectName(QStringLiteral("restoreButton"));
  connect(restoreButton, &QPushButton::clicked, this, [this, item] { restore(item); });
  layout->addWidget(restoreButton);
  auto* deleteButton =
      new app::TintedButton(fixed("Delete Forever"), app::TintedButton::Look::textOnly, app::VeskPalette::garnet, row);
  deleteButton->setObjectName(QStringLiteral("deleteForeverButton"));
  connect(deleteButton, &QPushButton::clicked, this, [this, item] { deleteForever(item); });
  layout->addWidget(deleteButton);
  return row;
}

void FileRecoveryView::rebuildList() {
  rows_.clear();
  list_->clear();
  for (const auto& item : items_) {
    auto* row = makeRow(item);
    rows_.emplace(item.id, row);
    list_->addRow(row);
  }
  list_->showRows();
}

void FileRecoveryView::refresh() {
  banner_->setVisible(agingSummary_.count >= 1);
  bannerText_->setText(storage_texts::agingBannerText(agingSummary_));
  if (isLoading_) {
    frame_->showContent(loading_);
  } else if (items_.empty()) {
    frame_->showEmpty(fixed("Your Trash is empty."));
  } else {
    frame_->showContent(list_);
  }
}

}  // namespace morvantide::ui
