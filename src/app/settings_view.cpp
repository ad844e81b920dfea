/*
 * Builds the Settings form as a scroll area around a centred column of titled cards, each made by
 * addSection. showSettings fills every control from the defaults store, or from the updater, with
 * its signals blocked, and a control writes its key through store only when its state changes. The
 * store's change subscription reaches the form through a shared Relay, so any change re-runs
 * showSettings on the form's thread. The account name, the folders cleaned elsewhere and the Full
 * Disk Access check run on the job runner and fill their labels when they answer. The access check
 * runs again on each show and on Refresh.
 */
#include "app/settings_view.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <mutex>
#include <string>
#include <unistd.h>

#include "app/app_delegate.h"
#include "app/kit/choice_picker.h"
#include "app/kit/elided_label.h"
#include "app/kit/glass_card.h"
#include "app/kit/platform_terms.h"
#include "app/kit/styled_label.h"
#include "app/kit/symbol_view.h"
#include "app/kit/text_formats.h"
#include "app/kit/vesk_palette.h"
#include "app/settings_texts.h"
#include "app/user_writes.h"
#include "platform/defaults_keys.h"

namespace morvantide::app {
namespace {

namespace keys = platform::defaults_keys;

// The widest the form column grows; in a wider window the zero-stretch spacers on either side take
// the extra room, so the column stays centred.
constexpr int kColumnWidth = 720;
// Size of the granted and denied status symbols; the promise symbol is drawn at 20.
constexpr int kSymbolSize = 16;

// A text of the form with the terms of this desktop in place (see adaptToPlatform).
QString adapted(std::string_view text) { return toQString(adaptToPlatform(text)); }

// Word wrap lets a long caption grow taller instead of widening the column.
StyledLabel* caption(const QString& text, QWidget* parent) {
  auto* label = new StyledLabel(text, TextStyle::caption, Foreground::secondary, parent);
  label->setWordWrap(true);
  return label;
}

// The object name set here is the one findChild and style sheets can use to reach the toggle.
QCheckBox* toggle(const QString& text, const char* name, QWidget* parent) {
  auto* box = new QCheckBox(text, parent);
  box->setObjectName(QString::fromLatin1(name));
  return box;
}

// One section of the form: its header, when it has one, over a card of rows.
QVBoxLayout* addSection(QVBoxLayout* column, QWidget* parent, const QString& header, const char* name) {
  // The promise section passes an empty header, so its card stands without a title.
  if (!header.isEmpty()) {
    auto* title = new StyledLabel(header, TextStyle::subheadline, Foreground::secondary, parent);
    title->setWeight(QFont::DemiBold);
    column->addWidget(title);
  }
  // The returned layout belongs to this rows widget inside the card, so callers add their rows
  // straight into the card.
  auto* rows = new QWidget;
  auto* layout = new QVBoxLayout(rows);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(12);
  auto* card = new GlassCard(rows, parent);
  card->setObjectName(QString::fromLatin1(name));
  column->addWidget(card);
  return layout;
}

// A label with its value at the trailing end; a value text takes the room the label leaves, so
// it is shortened only where the row is too narrow for it.
QWidget* valueRow(const QString& label, QWidget* value, QWidget* parent) {
  auto* row = new QWidget(parent);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(16);
  layout->addWidget(new StyledLabel(label, TextStyle::body, Foreground::primary, row));
  // A value that is a QLabel gets stretch 1 and right alignment, so it fills what the label leaves
  // with its text at the trailing edge; any other widget, such as the picker, keeps its size hint
  // and a stretch pushes it to the end.
  if (auto* text = qobject_cast<QLabel*>(value)) {
    text->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(value, 1);
  } else {
    layout->addStretch(1);
    layout->addWidget(value);
  }
  return row;
}

}  // namespace

// The store tells of changes on the thread that made them; this brings them to the form's
// thread, and drops them once the form is gone.
struct SettingsView::Relay {
  // Guards form between the store's thread, which reads it before posting, and the destructor,
  // which clears it.
  std::mutex mutex;
  // Null once the view is gone; a change reported after that posts nothing.
  SettingsView* form = nullptr;
};

// Builds the sections top to bottom, then connects the controls, subscribes to the store, shows
// the current values and starts the background reads; showSettings runs only after every control
// pointer it touches is set.
SettingsView::SettingsView(const ScreenServices& services, QWidget* parent)
    : QScrollArea(parent), services_(services), relay_(std::make_shared<Relay>()) {
  setObjectName(QStringLiteral("settingsView"));
  setWindowTitle(QStringLiteral("Settings"));
  // These public sizes are also the floor SettingsWindow uses when it fits itself to the screen.
  setMinimumSize(smallestWidth, smallestHeight);
  setFrameShape(QFrame::NoFrame);
  setWidgetResizable(true);
  // With a resizable widget and no horizontal bar, the body always takes the viewport's width, so
  // long captions wrap rather than scroll sideways.
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  viewport()->setAutoFillBackground(false);

  auto* body = new QWidget;
  body->setAutoFillBackground(false);
  auto* centre = new QHBoxLayout(body);
  centre->setContentsMargins(28, 28, 28, 28);
  auto* form = new QWidget(body);
  form->setMaximumWidth(kColumnWidth);
  auto* column = new QVBoxLayout(form);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(10);
  centre->addStretch(0);
  centre->addWidget(form, 1);
  centre->addStretch(0);

  auto* title = new StyledLabel(QStringLiteral("Settings"), TextStyle::largeTitle, Foreground::primary, form);
  title->setObjectName(QStringLiteral("screenTitle"));
  title->setWeight(QFont::DemiBold);
  column->addWidget(title);
  column->addSpacing(6);

  // What the application promises.
  {
    // An empty header leaves this card without a title.
    auto* rows = addSection(column, form, {}, "promiseSection");
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    row->addWidget(new SymbolView("arrow.uturn.backward.circle.fill", VeskPalette::emerald, 20, form), 0,
                   Qt::AlignTop);
    auto* promise = new StyledLabel(
        adapted("Morvantide is the Safe, Undo-able Mac Cleaner. Aggressive system tweaks are how cleaner apps break "
                "other software or trigger kernel panics on modern macOS \u2014 Morvantide never does that. It never "
                "touches System Integrity Protection\u2013protected paths, and every cleaning action moves files to "
                "the Trash instead of deleting them outright, so a wrong guess costs you nothing."),
        TextStyle::callout, Foreground::primary, form);
    promise->setObjectName(QStringLiteral("promiseText"));
    promise->setWordWrap(true);
    row->addWidget(promise, 1);
    rows->addLayout(row);
  }

  {
    auto* rows = addSection(column, form, QStringLiteral("Cleaning"), "cleaningSection");
    safeMode_ = toggle(QStringLiteral("Safe mode \u2014 skip files modified in the last 24 hours"), "safeModeToggle", form);
    rows->addWidget(safeMode_);
    rows->addWidget(caption(QStringLiteral("Smart Clean never permanently deletes anything. Cleaned items are moved to "
                                           "the Trash and can be restored until you empty it."),
                            form));
  }

  {
    auto* rows = addSection(column, form, QStringLiteral("Automatic Scans"), "automaticScansSection");
    autoScan_ = toggle(QStringLiteral("Automatically scan in the background"), "autoScanToggle", form);
    rows->addWidget(autoScan_);
    frequency_ = new ChoicePicker(form);
    frequency_->setObjectName(QStringLiteral("frequencyPicker"));
    // Each item carries its days as item data; showSettings finds the item to show by those days
    // and storeFrequency reads them back, so labels can change without touching what is stored.
    for (const auto& choice : frequencyChoices()) {
      frequency_->addItem(toQString(choice.label), QVariant::fromValue<qlonglong>(choice.days));
    }
    // Kept as a member so showSettings can hide the row, with its caption, while automatic scans
    // are off.
    frequencyRow_ = valueRow(QStringLiteral("Frequency"), frequency_, form);
    frequencyRow_->setObjectName(QStringLiteral("frequencyRow"));
    rows->addWidget(frequencyRow_);
    frequencyCaption_ = caption(
        QStringLiteral(
            "Automatic scans only ever look \u2014 cleaning still requires your confirmation in Smart Clean."),
        form);
    frequencyCaption_->setObjectName(QStringLiteral("frequencyCaption"));
    rows->addWidget(frequencyCaption_);
  }

  {
    auto* rows = addSection(column, form, QStringLiteral("Notifications"), "notificationsSection");
    notifyOnLowStorage_ = toggle(QStringLiteral("Notify when storage is low"), "notifyOnLowStorageToggle", form);
    notifyAfterScan_ = toggle(QStringLiteral("Notify when a scan finds reclaimable space"), "notifyAfterScanToggle", form);
    rows->addWidget(notifyOnLowStorage_);
    rows->addWidget(notifyAfterScan_);
  }

  {
    // Where the system has no such permission there is nothing to switch, grant or open: the
    // section is left out, and the scope says what Morvantide reads instead.
    const bool hasPermission = services_.fullDiskAccess.isAvailable();
    auto* section = new QWidget(form);
    section->setObjectName(QStringLiteral("fullDiskAccessSection"));
    // The section is built even when hidden, so fullDiskAccess_, the status symbols and
    // accessText_ always exist for showSettings and showAccess.
    section->setVisible(hasPermission);
    auto* sectionColumn = new QVBoxLayout(section);
    sectionColumn->setContentsMargins(0, 0, 0, 0);
    // The nested column copies the outer spacing, so this section's header and card sit like the
    // others.
    sectionColumn->setSpacing(column->spacing());
    column->addWidget(section);
    auto* rows = addSection(sectionColumn, section, QStringLiteral("Full Disk Access"), "fullDiskAccessCard");
    fullDiskAccess_ = toggle(QStringLiteral("Also scan shared system caches and logs"), "fullDiskAccessToggle", form);
    rows->addWidget(fullDiskAccess_);
    auto* status = new QWidget(form);
    status->setObjectName(QStringLiteral("accessStatusRow"));
    auto* statusLayout = new QHBoxLayout(status);
    statusLayout->setContentsMargins(0, 0, 0, 0);
    grantedSymbol_ = new SymbolView("checkmark.circle.fill", VeskPalette::emerald, kSymbolSize, status);
    grantedSymbol_->setObjectName(QStringLiteral("accessGrantedSymbol"));
    deniedSymbol_ = new SymbolView("exclamationmark.triangle.fill", VeskPalette::amber, kSymbolSize, status);
    deniedSymbol_->setObjectName(QStringLiteral("accessDeniedSymbol"));
    // Empty until showAccess fills it at the end of the constructor.
    accessText_ = caption({}, status);
    accessText_->setObjectName(QStringLiteral("accessStatusText"));
    statusLayout->addWidget(grantedSymbol_);
    statusLayout->addWidget(deniedSymbol_);
    statusLayout->addWidget(accessText_, 1);
    rows->addWidget(status);
    rows->addWidget(caption(
        QStringLiteral("Adds /Library/Caches and /Library/Logs to Smart Clean, in addition to your home folder. "
                       "Morvantide still never touches app bundles, LaunchAgents/LaunchDaemons, or other users' files, "
                       "and cleaning still only moves items to the Trash."),
        form));
    auto* open = new QPushButton(adapted("Open Full Disk Access Settings\u2026"), form);
    open->setObjectName(QStringLiteral("openFullDiskAccessButton"));
    auto* refresh = new QPushButton(QStringLiteral("Refresh access status"), form);
    refresh->setObjectName(QStringLiteral("refreshAccessButton"));
    rows->addWidget(open, 0, Qt::AlignLeft);
    // There is no such pane to open here: the button says so instead.
    accessNote_ = caption(toQString(kFullDiskAccessNote), form);
    accessNote_->setObjectName(QStringLiteral("fullDiskAccessNote"));
    // Shown by the first click on the open button and never hidden again.
    accessNote_->hide();
    rows->addWidget(accessNote_);
    rows->addWidget(refresh, 0, Qt::AlignLeft);
    connect(open, &QPushButton::clicked, accessNote_, &QWidget::show);
    connect(refresh, &QPushButton::clicked, this, &SettingsView::refreshAccessStatus);
  }

  {
    auto* rows = addSection(column, form, QStringLiteral("Scope"), "scopeSection");
    // Empty until accountJob_ answers.
    account_ = new ElidedLabel({}, TextStyle::body, Foreground::secondary, Qt::ElideRight, form);
    account_->setObjectName(QStringLiteral("accountValue"));
    // Elided in the middle, so a long path keeps both its root and its last folder visible.
    auto* home = new ElidedLabel(toQString(services_.environment.homeDirectory().string()), TextStyle::body,
                                 Foreground::secondary, Qt::ElideMiddle, form);
    home->setObjectName(QStringLiteral("homeFolderValue"));
    rows->addWidget(valueRow(QStringLiteral("Account"), account_, form));
    rows->addWidget(valueRow(QStringLiteral("Home folder"), home, form));
    // The same availability check as the Full Disk Access section, so exactly one of that section
    // and this caption appears.
    if (!services_.fullDiskAccess.isAvailable()) {
      auto* instead = caption(toQString(kFullDiskAccessOnLinux), form);
      instead->setObjectName(QStringLiteral("fullDiskAccessInstead"));
      rows->addWidget(instead);
    }
    // Where it cleans outside the home folder is read off the window's thread.
    scope_ = caption(scopeText({}), form);
    scope_->setObjectName(QStringLiteral("scopeText"));
    rows->addWidget(scope_);
  }

  {
    auto* rows = addSection(column, form, QStringLiteral("About"), "aboutSection");
    auto* version = new StyledLabel(applicationVersionLine(), TextStyle::body, Foreground::secondary, form);
    version->setObjectName(QStringLiteral("versionValue"));
    version->setTextInteractionFlags(Qt::TextSelectableByMouse);
    rows->addWidget(valueRow(QStringLiteral("Version"), version, form));
    auto* about = caption(aboutCaption(), form);
    about->setObjectName(QStringLiteral("aboutCaption"));
    rows->addWidget(about);
  }

  {
    auto* rows = addSection(column, form, QStringLiteral("Software Updates"), "softwareUpdatesSection");
    automaticUpdates_ = toggle(QStringLiteral("Automatically check for updates"), "automaticUpdatesToggle", form);
    rows->addWidget(automaticUpdates_);
    auto* check = new QPushButton(QStringLiteral("Check for Updates Now\u2026"), form);
    check->setObjectName(QStringLiteral("checkForUpdatesNowButton"));
    rows->addWidget(check, 0, Qt::AlignLeft);
    rows->addWidget(caption(adapted("Updates are delivered via Sparkle from the official Morvantide feed. The app must "
                                    "be notarized and signed."),
                            form));
    connect(check, &QPushButton::clicked, this, [this] { services_.updates.checkForUpdates(); });
  }
  // Takes spare height in a tall window, keeping the sections at the top.
  column->addStretch(1);
  setWidget(body);

  // A control writes its key when its state changes, whether a click, a key or an assistive
  // tool changed it; showing a value writes nothing (showSettings keeps the controls quiet).
  const auto bindToggle = [this](QCheckBox* box, std::string_view key) {
    connect(box, &QCheckBox::toggled, this, [this, key](bool on) { store(key, on); });
  };
  bindToggle(safeMode_, keys::safeMode);
  bindToggle(autoScan_, keys::autoScanEnabled);
  bindToggle(notifyOnLowStorage_, keys::notifyOnLowStorage);
  bindToggle(notifyAfterScan_, keys::notifyAfterScan);
  bindToggle(fullDiskAccess_, keys::fullDiskAccessEnabled);
  // storeFrequency skips -1, the index of an empty picker, and a value equal to the stored one.
  connect(frequency_, &QComboBox::currentIndexChanged, this, &SettingsView::storeFrequency);
  // This toggle is not a store key: it goes to the updater, a failure is reported through
  // tellSettingNotSaved, and showSettings then shows the updater's own value.
  connect(automaticUpdates_, &QCheckBox::toggled, this, [this](bool on) {
    if (const auto status = services_.updates.setAutomaticallyChecksForUpdates(on); !status) {
      tellSettingNotSaved(this, services_.defaults, status.error());
    }
    // Before the updater exists the change is dropped, and the toggle goes back to what it reads.
    showSettings();
  });

  // Set before subscribing, so the first notification already finds the form.
  relay_->form = this;
  // The changed key is ignored: any change reloads every control. The lock is held while posting,
  // so the destructor cannot clear form between the null check and the post; the queued call uses
  // form as its context, and Qt drops it if form is destroyed first.
  subscription_ = services_.defaults.subscribe([relay = relay_](const std::string&) {
    std::lock_guard lock(relay->mutex);
    if (relay->form == nullptr) return;
    QMetaObject::invokeMethod(relay->form, [form = relay->form] { form->showSettings(); }, Qt::QueuedConnection);
  });

  // Signals are blocked while it shows values, so this first display writes no keys; showAccess
  // shows "not granted" until the first check answers.
  showSettings();
  showAccess();
  // The user database may be a directory service on the network.
  accountJob_ = services_.jobs.run(
      this, [](std::stop_token) { return accountName(geteuid()); },
      [this](const QString& name) { account_->setFullText(name); });
  // foldersElsewhere is copied into the job, so the read needs nothing from this view while it
  // runs.
  scopeJob_ = services_.jobs.run(
      this, [read = services_.foldersElsewhere](std::stop_token) { return read(); },
      [this](const std::vector<engine::ElsewhereFolder>& elsewhere) { scope_->setText(scopeText(elsewhere)); });
}

// The relay is cleared first, under its lock, so a notification already on its way posts nothing;
// the shared Relay stays alive in the subscription's lambda until unsubscribe.
SettingsView::~SettingsView() {
  {
    std::lock_guard lock(relay_->mutex);
    relay_->form = nullptr;
  }
  services_.defaults.unsubscribe(subscription_);
  accountJob_.requestStop();
  accessJob_.requestStop();
  scopeJob_.requestStop();
}

// Every time the form appears, the access status is checked afresh.
void SettingsView::showEvent(QShowEvent* event) {
  QScrollArea::showEvent(event);
  refreshAccessStatus();
}

void SettingsView::refreshAccessStatus() {
  // Numbers each check: after two quick refreshes give 1 and 2, an answer to 1 that arrives after
  // 2 was asked finds accessRequests_ at 2 and is dropped.
  const auto request = ++accessRequests_;
  accessJob_ = services_.jobs.run(
      this, [&checker = services_.fullDiskAccess](std::stop_token) { return checker.isGranted(); },
      [this, request](bool granted) {
        // An answer to an earlier question is older than the one still coming.
        if (request != accessRequests_) return;
        accessGranted_ = granted;
        showAccess();
      });
}

void SettingsView::showSettings() {
  const auto& defaults = services_.defaults;
  // The blocker stops toggled from firing, so showing a value never calls store, and an unset key
  // stays unset.
  const auto show = [](QCheckBox* box, bool on) {
    const QSignalBlocker quiet(box);
    box->setChecked(on);
  };
  show(safeMode_, defaults.boolValue(keys::safeMode));
  const bool autoScan = defaults.boolValue(keys::autoScanEnabled);
  show(autoScan_, autoScan);
  // Follows the stored flag rather than the box: ticking Automatic Scans writes the key, the
  // store's notification re-runs showSettings, and only then does the frequency row appear.
  frequencyRow_->setVisible(autoScan);
  frequencyCaption_->setVisible(autoScan);
  {
    const QSignalBlocker quiet(frequency_);
    const auto days = defaults.integerValue(keys::autoScanIntervalDays);
    // findData gives -1 for days not in the list, say 14, and the picker then shows no item; the
    // blocker keeps storeFrequency from running on this change.
    frequency_->setCurrentIndex(frequency_->findData(QVariant::fromValue<qlonglong>(days)));
  }
  show(notifyOnLowStorage_, defaults.boolValue(keys::notifyOnLowStorage));
  show(notifyAfterScan_, defaults.boolValue(keys::notifyAfterScan));
  show(fullDiskAccess_, defaults.boolValue(keys::fullDiskAccessEnabled));
  // Read from the updater, not the store, matching what the automatic-updates toggle writes.
  show(automaticUpdates_, services_.updates.automaticallyChecksForUpdates());
}

void SettingsView::showAccess() {
  // Exactly one of the two symbols shows at any time.
  grantedSymbol_->setVisible(accessGranted_);
  deniedSymbol_->setVisible(!accessGranted_);
  accessText_->setText(accessGranted_ ? QStringLiteral("Full Disk Access is granted.")
                                      : QStringLiteral("Full Disk Access is not granted \u2014 system caches will be "
                                                       "skipped even if enabled above."));
}

void SettingsView::storeFrequency(int index) {
  // -1 is reported when the picker is left with no item, as after showSettings meets an unknown
  // value.
  if (index < 0) return;
  const auto days = frequency_->itemData(index).toLongLong();
  // Picking the value shown changes nothing: an unset key stays unset.
  if (days != services_.defaults.integerValue(keys::autoScanIntervalDays)) {
    // Braced as std::int64_t so the DefaultsValue is built from that exact integer type rather
    // than from qlonglong.
    store(keys::autoScanIntervalDays, std::int64_t{days});
  }
}

void SettingsView::store(std::string_view key, platform::DefaultsValue value) {
  // The store keeps the value for this run whatever the write's outcome.
  (void)storeSetting(this, services_.defaults, key, std::move(value));
}

}  // namespace morvantide::app
