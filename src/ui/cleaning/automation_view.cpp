#include "ui/cleaning/automation_view.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <mutex>
#include <optional>
#include <utility>

#include "app/kit/choice_picker.h"
#include "app/kit/glass_card.h"
#include "app/kit/platform_terms.h"
#include "app/kit/styled_label.h"
#include "app/kit/text_formats.h"
#include "app/kit/vesk_palette.h"
#include "app/user_writes.h"
#include "platform/defaults_keys.h"
#include "ui/cleaning/automation_frequency.h"

namespace morvantide::ui {

using platform::defaults_keys::autoScanIntervalDays;

// The scheduler's requests: at most one waiting behind the one at work. The job that works
// through them holds the queue, so it goes on once the screen is gone.
struct AutomationView::Queue {
  std::mutex mutex;
  std::optional<std::pair<Request, std::uint64_t>> waiting;
  bool working = false;
};

// The settings tell of changes on the thread that made them; this brings them to the screen's
// thread, and drops them once the screen is gone.
struct AutomationView::Relay {
  std::mutex mutex;
  AutomationView* screen = nullptr;
};

AutomationView::AutomationView(const app::ScreenServices& services, QWidget* parent)
    : app::ToolScreenFrame("clock.arrow.circlepath", app::VeskPalette::slate, QStringLiteral("Automation"),
                           app::toQString(app::adaptToPlatform(
                               "Installs a real LaunchAgent in ~/Library/LaunchAgents that opens Morvantide on the "
                               "schedule below. It only opens the app \u2014 it never cleans or deletes anything by "
                               "itself.")),
                           parent),
      services_(services),
      queue_(std::make_shared<Queue>()),
      relay_(std::make_shared<Relay>()) {
  setObjectName(QStringLiteral("automationView"));

  auto* column = new QWidget;
  auto* layout = new QVBoxLayout(column);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(16);
  toggle_ = new QCheckBox(QStringLiteral("Automatically open Morvantide on a schedule"), column);
  toggle_->setObjectName(QStringLiteral("automationToggle"));
  layout->addWidget(toggle_, 0, Qt::AlignLeft);

  frequencyRow_ = new QWidget(column);
  frequencyRow_->setObjectName(QStringLiteral("frequencyRow"));
  auto* row = new QHBoxLayout(frequencyRow_);
  row->setContentsMargins(0, 0, 0, 0);
  auto* label = new app::StyledLabel(QStringLiteral("Frequency"), app::TextStyle::body, app::Foreground::primary,
                                     frequencyRow_);
  frequency_ = new app::ChoicePicker(frequencyRow_);
  frequency_->setObjectName(QStringLiteral("frequencyPicker"));
  for (const auto& option : frequencyOptions()) {
    frequency_->addItem(app::toQString(option.label), QVariant::fromValue<qlonglong>(option.days));
  }
  label->setBuddy(frequency_);
  row->addWidget(label);
  row->addWidget(frequency_);
  row->addStretch(1);
  layout->addWidget(frequencyRow_);

  auto* card = new app::GlassCard(column);
  card->setObjectName(QStringLiteral("automationCard"));
  addContent(card);

  // Both act on a change of their state, however it was made: a click, a key or an assistive
  // tool. showState keeps them quiet while it shows what the scheduler and the settings hold.
  connect(toggle_, &QCheckBox::toggled, this, &AutomationView::toggleSwitched);
  connect(frequency_, &QComboBox::currentIndexChanged, this, &AutomationView::frequencyPicked);
  relay_->screen = this;
  subscription_ = services_.defaults.subscribe([relay = relay_](const std::string& key) {
    if (key != autoScanIntervalDays) return;
    std::lock_guard lock(relay->mutex);
    if (relay->screen == nullptr) return;
    QMetaObject::invokeMethod(
        relay->screen, [screen = relay->screen] { screen->frequencyChanged(); }, Qt::QueuedConnection);
  });

  lastSwitch_ = ask(Request::readState);
  showState();
}

AutomationView::~AutomationView() {
  {
    std::lock_guard lock(relay_->mutex);
    relay_->screen = nullptr;
  }
  services_.defaults.unsubscribe(subscription_);
  drain_.requestStop();
}

std::uint64_t AutomationView::ask(Request request) {
  const auto number = ++lastRequest_;
  bool start = false;
  {
    std::lock_guard lock(queue_->mutex);
    queue_->waiting = std::pair(request, number);
    start = !std::exchange(queue_->working, true);
  }
  if (!start) return number;
  // The job runs to the end whatever it is asked: the schedule must end as the user last chose,
  // and each request is short. Answers reach the screen while it exists.
  drain_ = services_.jobs.runWithProgress<Outcome>(
      this,
      [queue = queue_, &automation = services_.automation, &defaults = services_.defaults](
          std::stop_token, const std::function<void(Outcome)>& answer) {
        for (;;) {
          std::pair<Request, std::uint64_t> next;
          {
            std::lock_guard lock(queue->mutex);
            if (!queue->waiting) {
              queue->working = false;
              return;
            }
            next = *std::exchange(queue->waiting, std::nullopt);
          }
          Status status;
          switch (next.first) {
            case Request::enable:
              // The frequency as it is stored when the request's turn comes.
              status = automation.enable(scheduleInterval(defaults.integerValue(autoScanIntervalDays)));
              break;
            case Request::disable:
              status = automation.disable();
              break;
            case Request::readState:
              break;
          }
          answer({next.second, automation.isEnabled(), next.first,
                  status ? std::nullopt : std::optional<Error>(status.error())});
        }
      },
      [this](const Outcome& outcome) { received(outcome); }, [] {});
  return number;
}

void AutomationView::toggleSwitched(bool on) {
  wantsEnabled_ = on;
  lastSwitch_ = ask(on ? Request::enable : Request::disable);
  // Until the scheduler answers, the toggle shows what was there before and takes no input.
  showState();
}

void AutomationView::frequencyPicked(int index) {
  if (index < 0) return;
  const auto days = frequency_->itemData(index).toLongLong();
  // Picking what is already stored changes nothing: an unset key stays unset.
  if (days != services_.defaults.integerValue(autoScanIntervalDays)) {
    (void)app::storeSetting(this, services_.defaults, autoScanIntervalDays, std::int64_t{days});
  }
}

void AutomationView::frequencyChanged() {
  showState();
  if (wantsEnabled_) ask(Request::enable);
}

void AutomationView::received(const Outcome& outcome) {
  answered_ = outcome.request;
  isEnabled_ = outcome.enabled;
  // With nothing else asked, the screen settles on what the scheduler shows.
  if (outcome.request == lastRequest_) wantsEnabled_ = outcome.enabled;
  showState();
  if (!outcome.failure) return;
  const bool off = outcome.asked == Request::disable;
  app::tellWriteFailed(
      this, off ? QStringLiteral("The schedule could not be switched off.")
                : QStringLiteral("The schedule could not be switched on."),
      (off ? QStringLiteral("Its files could not be removed: %1.") : QStringLiteral("Its files could not be written: %1."))
          .arg(app::failureReason(*outcome.failure)));
}

void AutomationView::showState() {
  const QSignalBlocker quietToggle(toggle_);
  const QSignalBlocker quietPicker(frequency_);
  toggle_->setChecked(isEnabled_);
  toggle_->setEnabled(answered_ >= lastSwitch_);
  frequencyRow_->setVisible(isEnabled_);
  const auto days = services_.defaults.integerValue(autoScanIntervalDays);
  int shown = -1;
  for (int i = 0; i < frequency_->count(); ++i) {
    if (frequency_->itemData(i).toLongLong() == days) shown = i;
  }
  frequency_->setCurrentIndex(shown);
}

}  // namespace morvantide::ui
