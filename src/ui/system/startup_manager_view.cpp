#include "ui/system/startup_manager_view.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

#include "app/kit/accessible_role.h"
#include "app/kit/busy_view.h"
#include "app/kit/platform_terms.h"
#include "app/kit/styled_label.h"
#include "app/kit/symbol_view.h"
#include "app/kit/text_formats.h"
#include "app/kit/typography.h"
#include "app/kit/vesk_palette.h"
#include "ui/storage/row_list.h"
#include "ui/storage/storage_screen_texts.h"

namespace morvantide::ui {
namespace {

// What starts the item, under its label; none for a launch agent, whose folder the header names.
QString kindText(const LaunchItem& item) {
  using Kind = services::LaunchItemManager::ItemKind;
  switch (item.kind) {
    case Kind::launchAgent: return {};
    case Kind::userEntry: return QStringLiteral("Autostart entry");
    case Kind::systemEntry: return QStringLiteral("System autostart entry \u2014 can only be switched off");
    case Kind::userUnit:
      return item.label.ends_with(".timer") ? QStringLiteral("systemd user timer")
                                            : QStringLiteral("systemd user service");
  }
  return {};
}

QColor secondaryColour() {
  return app::Typography::foreground(app::Foreground::secondary, QGuiApplication::palette());
}

}  // namespace

StartupManagerView::StartupManagerView(const app::ScreenServices& services, QWidget* parent)
    : app::ListScreenFrame(
          QStringLiteral("Startup Manager"),
          app::platformText("Lists this account's own LaunchAgents (~/Library/LaunchAgents). System-wide LaunchDaemons "
                       "aren't shown \u2014 those require admin rights and affect every user. Disabling renames "
                       "the file with a .disabled suffix, reversible at any time; Remove moves it to the Trash."),
          parent),
      services_(services),
      manager_(services.makeLaunchItemManager()) {
  setObjectName(QStringLiteral("startupManager"));
  busy_ = new app::BusyView(app::platformText("Reading ~/Library/LaunchAgents\u2026"),
                            app::BusyView::defaultMinimumHeight, nullptr, this);
  busy_->setObjectName(QStringLiteral("readingLaunchAgents"));
  busy_->hide();
  // What the last switch could not do; the rows show what the system has.
  switchProblem_ = new app::StyledLabel({}, app::TextStyle::caption, app::Foreground::primary, this);
  switchProblem_->setObjectName(QStringLiteral("switchProblem"));
  switchProblem_->setTextFormat(Qt::PlainText);
  switchProblem_->setWordWrap(true);
  switchProblem_->setTint(app::VeskPalette::garnet);
  switchProblem_->hide();
  header()->addWidget(switchProblem_);
  changedNote_ = new app::StyledLabel(app::changedSinceScanText(1), app::TextStyle::caption,
                                      app::Foreground::secondary, this);
  changedNote_->setObjectName(QStringLiteral("changedSinceScanNote"));
  changedNote_->hide();
  header()->addWidget(changedNote_);
  list_ = new RowList(this);
  list_->setObjectName(QStringLiteral("launchAgentList"));
  // A screen reader finds the list under the screen's name.
  list_->setAccessibleName(title()->text());
  list_->hide();

  loading_ = true;
  refresh();
  load_ = services_.jobs.run(
      this, [manager = manager_](std::stop_token) { return manager->items(); },
      [this](std::vector<LaunchItem> items) {
        loading_ = false;
        showItems(std::move(items));
      },
      [this](const QString& message) {
        loading_ = false;
        showItems({}, QStringLiteral("The startup items could not be read: %1").arg(message));
      });
}

StartupManagerView::~StartupManagerView() { load_.requestStop(); }

void StartupManagerView::switchItem(const LaunchItem& item, bool enabled) {
  services_.jobs.run(
      this, [manager = manager_, item, enabled](std::stop_token) { return manager->setDisabled(item, !enabled); },
      [this, label = item.description.empty() ? item.label : item.description,
       enabled](services::LaunchItemManager::SwitchOutcome outcome) {
        tellOutcome(label, enabled, outcome);
        reread();
      },
      [this](const QString&) { reread(); });
}

void StartupManagerView::tellOutcome(const std::string& label, bool enabled,
                                     const services::LaunchItemManager::SwitchOutcome& outcome) {
  tellChanged(outcome.changed);
  if (outcome.done || outcome.changed) {
    switchProblem_->hide();
    return;
  }
  const QString name = QStringLiteral("\u201c%1\u201d").arg(app::toQString(label));
  switchProblem_->setText(outcome.unfinished.empty()
                              ? QStringLiteral("%1 could not be switched %2.").arg(name, enabled ? QStringLiteral("on")
                                                                                                  : QStringLiteral("off"))
                              : QStringLiteral("%1: %2").arg(name, app::toQString(outcome.unfinished)));
  switchProblem_->show();
}

void StartupManagerView::remove(const LaunchItem& item) {
  // The manager records what it moves in the cleanup history as it moves it, so nothing that
  // moved goes unrecorded, whatever happens to the screen meanwhile.
  services_.jobs.run(
      this, [manager = manager_, item](std::stop_token) { return manager->remove(item); },
      [this, id = item.id](services::LaunchItemRemoval removal) {
        tellChanged(removal.changed);
        if (removal.removed) dropRow(id);
        // The row shows what the file was; the list shows what it is now.
        if (removal.changed) reread();
      });
}

void StartupManagerView::tellChanged(bool changed) { changedNote_->setVisible(changed); }

void StartupManagerView::reread() {
  // The list stays on screen while it is read again.
  services_.jobs.run(
      this, [manager = manager_](std::stop_token) { return manager->items(); },
      [this](std::vector<LaunchItem> items) { showItems(std::move(items)); });
}

void StartupManagerView::showItems(std::vector<LaunchItem> items, std::optional<QString> failure) {
  items_ = std::move(items);
  failure_ = std::move(failure);
  rebuildList();
  refresh();
}

void StartupManagerView::dropRow(const Uuid& id) {
  // A re-read that landed meanwhile holds new identities: then nothing matches, and the list as
  // read stays.
  const auto before = items_.size();
  std::erase_if(items_, [&](const LaunchItem& item) { return item.id == id; });
  if (items_.size() == before) return;
  rebuildList();
  refresh();
}

void StartupManagerView::refresh() {
  if (loading_) {
    showContent(busy_);
  } else if (failure_) {
    // A reading that failed found nothing the user can go by.
    showEmpty(*failure_);
  } else if (items_.empty()) {
    showEmpty(app::platformText("No per-user LaunchAgents found."));
  } else {
    showContent(list_);
  }
}

void StartupManagerView::rebuildList() {
  list_->clear();
  rows_.clear();
  for (const auto& item : items_) list_->addRow(makeRow(item));
  list_->showRows();
}

QWidget* StartupManagerView::makeRow(const LaunchItem& item) {
  auto* row = makeListRow(QStringLiteral("launchAgentRow"));
  auto* line = static_cast<QHBoxLayout*>(row->layout());
  auto* symbol = item.isDisabled ? new app::SymbolView("pause.circle", app::ThemedColor(secondaryColour), 20, row)
                                 : new app::SymbolView("power", app::VeskPalette::amber, 20, row);
  symbol->setObjectName(QStringLiteral("agentSymbol"));
  line->addWidget(symbol);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  // A unit that says what it is shows that, with its file's name beneath.
  const bool described = !item.description.empty();
  auto* label = new app::StyledLabel(app::toQString(described ? item.description : item.label), app::TextStyle::body,
                                     app::Foreground::primary, row);
  label->setObjectName(QStringLiteral("agentLabel"));
  label->setTextFormat(Qt::PlainText);
  texts->addWidget(label);
  QString kind = kindText(item);
  if (described) kind = app::toQString(item.label) + QStringLiteral(" \u00b7 ") + kind;
  if (!kind.isEmpty()) {
    auto* caption = new app::StyledLabel(kind, app::TextStyle::caption, app::Foreground::secondary, row);
    caption->setTextFormat(Qt::PlainText);
    caption->setObjectName(QStringLiteral("itemKind"));
    texts->addWidget(caption);
  }
  line->addLayout(texts, 1);

  auto* toggle = new QCheckBox(row);
  toggle->setObjectName(QStringLiteral("enabledSwitch"));
  // Named by its item, as every row's tick box is: a reader moving from box to box hears whose it is.
  toggle->setAccessibleName(label->text());
  toggle->setChecked(!item.isDisabled);
  connect(toggle, &QCheckBox::toggled, this, [this, item](bool on) { switchItem(item, on); });
  line->addWidget(toggle);
  rows_.push_back({item.id, toggle});

  auto* remove = new QPushButton(QStringLiteral("Remove"), row);
  remove->setObjectName(QStringLiteral("removeButton"));
  // A system entry is only switched off, and a unit's file stays where the service manager has it.
  remove->setEnabled(item.isRemovable());
  connect(remove, &QPushButton::clicked, this, [this, item] { this->remove(item); });
  line->addWidget(remove);
  // A screen reader reads the row as it shows the item, then what starts it and where its file lies,
  // and its button as the removal of that item.
  const auto& file = item.url.empty() ? item.systemFile : item.url;
  const QString place =
      file.empty() ? QString() : storage_texts::trashedFromText(file, services_.environment.homeDirectory());
  const QStringList details{kind, place};
  app::setAccessibleRow(row, label->text(), details);
  app::setAccessibleRowButton(remove, QStringLiteral("Remove %1"), label->text(), details);
  return row;
}

}  // namespace morvantide::ui
