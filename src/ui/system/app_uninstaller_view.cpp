/*
 * Builds the App Uninstaller screen: a header with two check boxes, a busy view while a background
 * job reads the inventory, then one row per app with badges, size, a reveal button and an
 * Uninstall button. The check boxes set the sort and filter flags and call rebuildList, which asks
 * sortedApps for the shown order and rebuilds every row. refresh separately chooses the busy,
 * failure or list content and updates the Intel box. Uninstall opens one confirmation sheet at a
 * time, held in pendingUninstall_: its uninstalled signal removes the app's row, and its cancelled
 * signal closes the sheet.
 */
#include "ui/system/app_uninstaller_view.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSysInfo>
#include <QVBoxLayout>

#include <utility>

#include "app/kit/accessible_role.h"
#include "app/kit/busy_view.h"
#include "app/kit/icon_registry.h"
#include "app/kit/platform_terms.h"
#include "app/kit/reveal_button.h"
#include "app/kit/styled_label.h"
#include "app/kit/symbol_view.h"
#include "app/kit/text_formats.h"
#include "app/kit/typography.h"
#include "app/kit/vesk_palette.h"
#include "ui/storage/row_list.h"
#include "ui/storage/storage_screen_texts.h"
#include "ui/system/capsule_badge.h"
#include "ui/system/uninstall_confirmation_view.h"

namespace morvantide::ui {
namespace {

using app::Foreground;
using app::StyledLabel;
using app::TextStyle;

// The app's own icon where its entry has one that draws, else the symbol of an app.
QWidget* appIcon(const InstalledApp& app, QWidget* parent) {
  constexpr int kSize = 22;
  // The icon is looked up from the entry's icon name and its raw icon bytes. A null result means
  // neither gave a drawable icon.
  const QIcon icon = app::IconRegistry::applicationIcon(
      app::toQString(app.iconName), QByteArray(app.iconData.data(), static_cast<qsizetype>(app.iconData.size())));
  if (icon.isNull()) return new app::SymbolView("app.fill", app::VeskPalette::sapphire, kSize, parent);
  auto* label = new QLabel(parent);
  label->setObjectName(QStringLiteral("appIcon"));
  label->setPixmap(icon.pixmap(kSize, kSize));
  label->setFixedSize(kSize, kSize);
  return label;
}

// `name` becomes the object name, by which the box can be found with findChild.
QCheckBox* headerCheckBox(const QString& text, const QString& name, QWidget* parent) {
  auto* box = new QCheckBox(text, parent);
  box->setObjectName(name);
  box->setFont(app::Typography::font(TextStyle::caption));
  return box;
}

}  // namespace

// Delegates with the host's architecture, which isAppleSiliconHost works out once per process.
AppUninstallerView::AppUninstallerView(const app::ScreenServices& services, QWidget* parent)
    : AppUninstallerView(services, isAppleSiliconHost(), parent) {}

AppUninstallerView::AppUninstallerView(const app::ScreenServices& services, bool appleSiliconHost, QWidget* parent)
    : app::ListScreenFrame(
          QStringLiteral("App Uninstaller"),
          app::platformText("Lists apps in /Applications with their real size. Click Uninstall to see exactly which "
                       "leftover files will be removed before anything happens \u2014 every one of them moves to "
                       "the Trash, never a permanent delete."),
          parent),
      services_(services),
      appleSiliconHost_(appleSiliconHost),
      inventory_(services.makeAppInventory()) {
  setObjectName(QStringLiteral("appUninstaller"));
  header()->setSpacing(10);
  auto* boxes = new QHBoxLayout;
  boxes->setSpacing(16);
  auto* sortBox = headerCheckBox(QStringLiteral("Sort by least recently used"),
                                 QStringLiteral("sortByLeastRecentlyUsed"), this);
  // Each toggle only changes a flag and rebuilds the rows from apps_. Nothing is read again.
  connect(sortBox, &QCheckBox::toggled, this, [this](bool on) {
    sortByLeastRecentlyUsed_ = on;
    rebuildList();
  });
  // Its text, with the Intel count, is set by refresh, which also hides the box on other hosts or
  // when no app is Intel-only.
  intelOnly_ = headerCheckBox(QString(), QStringLiteral("showIntelOnly"), this);
  connect(intelOnly_, &QCheckBox::toggled, this, [this](bool on) {
    showIntelOnly_ = on;
    rebuildList();
  });
  boxes->addWidget(sortBox);
  boxes->addWidget(intelOnly_);
  boxes->addStretch(1);
  header()->addLayout(boxes);

  busy_ = new app::BusyView(app::platformText("Reading /Applications\u2026"), app::BusyView::defaultMinimumHeight,
                            nullptr, this);
  busy_->setObjectName(QStringLiteral("readingApplications"));
  busy_->hide();
  list_ = new RowList(this);
  list_->setObjectName(QStringLiteral("appList"));
  // A screen reader finds the list under the screen's name.
  list_->setAccessibleName(title()->text());
  list_->hide();
  changedNote_ = new StyledLabel(QString(), TextStyle::caption, Foreground::secondary, this);
  changedNote_->setObjectName(QStringLiteral("changedSinceScanNote"));
  changedNote_->hide();
  footer()->addStretch(1);
  footer()->addWidget(changedNote_);

  // loading_ is set before refresh so that the busy view shows while the job runs. refresh must
  // come after intelOnly_, busy_ and list_ exist, because it uses them.
  loading_ = true;
  refresh();
  // The job captures its own copy of the shared_ptr, so the inventory stays alive if the screen
  // goes first. Either outcome ends in showApps, a failure with an empty list and the message, and
  // so clears loading_.
  load_ = services_.jobs.run(
      this, [inventory = inventory_](std::stop_token) { return inventory->installedApps(); },
      [this](std::vector<InstalledApp> apps) { showApps(std::move(apps)); },
      [this](const QString& message) {
        showApps({}, QStringLiteral("The applications could not be read: %1").arg(message));
      });
}

// Asks the running read to stop when the screen is destroyed.
AppUninstallerView::~AppUninstallerView() { load_.requestStop(); }

bool AppUninstallerView::isAppleSiliconHost() {
  // A function-local static: it is computed on the first call and reused after that, and C++ makes
  // its initialisation thread-safe.
  static const bool arm64 = QSysInfo::currentCpuArchitecture() == QLatin1String("arm64");
  return arm64;
}

std::vector<InstalledApp> AppUninstallerView::shownApps() const {
  // Recomputed on each call from apps_ and the two flags. The name order follows the environment's
  // collation locale.
  return sortedApps(apps_, sortByLeastRecentlyUsed_, showIntelOnly_, NameOrder(services_.environment.collationLocale()));
}

void AppUninstallerView::showApps(std::vector<InstalledApp> apps, std::optional<QString> failure) {
  // rebuildList runs before refresh, so the list already holds its rows when refresh shows it. On
  // a failure apps_ is empty and the rows are cleared.
  apps_ = std::move(apps);
  failure_ = std::move(failure);
  loading_ = false;
  rebuildList();
  refresh();
}

void AppUninstallerView::openUninstall(const InstalledApp& app) {
  // Only one sheet at a time: a click while one is open is ignored. pendingUninstall_ is a
  // QPointer, so it reads null again once the sheet is destroyed.
  if (pendingUninstall_ != nullptr) return;
  auto* sheet = new UninstallConfirmationView(services_, app, inventory_, this);
  pendingUninstall_ = sheet;
  connect(sheet, &UninstallConfirmationView::uninstalled, this,
          [this, id = app.id](std::size_t changed) { finishUninstall(id, changed); });
  connect(sheet, &UninstallConfirmationView::cancelled, this, &AppUninstallerView::closeSheet);
  sheet->open();
}

void AppUninstallerView::finishUninstall(const Uuid& id, std::size_t changed) {
  // The note shows only when some targets stayed. With 0 it is hidden.
  changedNote_->setText(app::changedSinceScanText(changed));
  changedNote_->setVisible(changed > 0);
  // The row of an app the uninstall moves goes whatever moved: one that stayed is listed again at
  // the next reading. An app its package manager removes stays installed, and listed.
  std::erase_if(apps_, [&](const InstalledApp& app) { return app.id == id && app.movable; });
  // The sheet is closed before the rows are rebuilt without the removed app.
  closeSheet();
  rebuildList();
  refresh();
}

void AppUninstallerView::closeSheet() {
  if (pendingUninstall_ == nullptr) return;
  // The pointer is cleared before the sheet is hidden, so a second call, or a new openUninstall,
  // sees no sheet. deleteLater defers the deletion because this can run from within the sheet's
  // own signal.
  UninstallConfirmationView* sheet = pendingUninstall_;
  pendingUninstall_ = nullptr;
  sheet->hide();
  sheet->deleteLater();
}

void AppUninstallerView::refresh() {
  // Counted over all loaded apps rather than the shown ones, so the box keeps its number while the
  // filter is on. For example, 3 Intel apps read "Show Intel-only apps (3)".
  const int intelApps = intelAppCount(apps_);
  intelOnly_->setText(QStringLiteral("Show Intel-only apps (%1)").arg(intelApps));
  intelOnly_->setVisible(appleSiliconHost_ && intelApps >= 1);
  // Loading takes precedence over a failure, and a failure over the list.
  if (loading_) {
    showContent(busy_);
  } else if (failure_) {
    // An empty list would say there is nothing to uninstall.
    showEmpty(*failure_);
  } else {
    showContent(list_);
  }
}

void AppUninstallerView::rebuildList() {
  // Every row is thrown away and rebuilt in shownApps order; nothing is updated in place.
  list_->clear();
  for (const auto& app : shownApps()) list_->addRow(makeRow(app));
  list_->showRows();
}

QWidget* AppUninstallerView::makeRow(const InstalledApp& app) {
  auto* row = makeListRow(QStringLiteral("appRow"));
  auto* line = static_cast<QHBoxLayout*>(row->layout());
  line->addWidget(appIcon(app, row));

  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  auto* name = new StyledLabel(app::toQString(app.name()), TextStyle::body, Foreground::primary, row);
  name->setObjectName(QStringLiteral("appName"));
  // Plain text, so a name or identifier containing markup characters is shown as typed.
  name->setTextFormat(Qt::PlainText);
  texts->addWidget(name);
  auto* marks = new QHBoxLayout;
  marks->setSpacing(6);
  if (app.bundleIdentifier) {
    auto* identifier =
        new StyledLabel(app::toQString(*app.bundleIdentifier), TextStyle::caption, Foreground::secondary, row);
    identifier->setObjectName(QStringLiteral("bundleIdentifier"));
    identifier->setTextFormat(Qt::PlainText);
    marks->addWidget(identifier);
  }
  if (const auto kind = kindBadge(app)) {
    auto* kindMark = new CapsuleBadge(kind->text, kind->tint, row);
    kindMark->setObjectName(QStringLiteral("kindBadge"));
    marks->addWidget(kindMark);
  }
  // Worked out against the environment's clock when the row is built, so the badge changes only
  // when the rows are rebuilt.
  const auto lastOpened = lastOpenedInfo(app.lastOpenedDate, services_.environment.now(), services_.environment);
  auto* lastOpenedBadge = new CapsuleBadge(lastOpened.text, lastOpened.tint, row);
  lastOpenedBadge->setObjectName(QStringLiteral("lastOpenedBadge"));
  marks->addWidget(lastOpenedBadge);
  // Only on an arm64 host and only for an Intel-only app.
  if (showsArchitectureBadge(app, appleSiliconHost_)) {
    auto* architecture =
        new CapsuleBadge(app::platformText("Intel only \u2014 runs via Rosetta"), engine::PaletteColor::amber, row);
    architecture->setObjectName(QStringLiteral("architectureBadge"));
    marks->addWidget(architecture);
  }
  marks->addStretch(1);
  texts->addLayout(marks);
  line->addLayout(texts, 1);

  auto* size = new StyledLabel(sizeText(app), TextStyle::body, Foreground::secondary, row);
  size->setObjectName(QStringLiteral("appSize"));
  line->addWidget(size);
  // A screen reader reads the row as the application's name, then its size (where it is known),
  // who installed it and where it lies, and its buttons by what they do to that application.
  const auto kind = kindBadge(app);
  // The size goes in only when it is known, so a screen reader does not read the dash. An app
  // without a kind badge leaves an empty entry.
  const QStringList details{app.sizeBytes ? sizeText(app) : QString(), kind ? kind->text : QString(),
                            storage_texts::trashedFromText(app.url, services_.environment.homeDirectory())};
  app::setAccessibleRow(row, name->text(), details);
  auto* reveal = new app::RevealButton(services_.workspace, app.url, row);
  reveal->describeItem(name->text(), details);
  line->addWidget(reveal);
  auto* uninstall = new QPushButton(QStringLiteral("Uninstall\u2026"), row);
  uninstall->setObjectName(QStringLiteral("uninstallButton"));
  app::setAccessibleRowButton(uninstall, QStringLiteral("Uninstall %1\u2026"), name->text(), details);
  // The app is copied into the lambda, so the button keeps its own entry after apps_ changes and
  // the rows are rebuilt.
  connect(uninstall, &QPushButton::clicked, this, [this, app] { openUninstall(app); });
  line->addWidget(uninstall);
  return row;
}

}  // namespace morvantide::ui
