/*
 * Builds the System Information screen: a busy view while no reading is held, then a card of label
 * and value rows, the serial toggle and its note. The constructor builds the widgets, shows the
 * busy state and starts a read. load runs the reader on the job runner and keeps only the result
 * whose number is still the newest, and showInfo rebuilds the rows from it. setShowSerial stores
 * the setting, redraws at once from the held reading, then reads again.
 */
#include "ui/system/system_info_view.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "app/job_runner.h"
#include "app/kit/busy_view.h"
#include "app/kit/glass_card.h"
#include "app/kit/platform_terms.h"
#include "app/kit/styled_label.h"
#include "app/kit/text_formats.h"
#include "app/kit/vesk_palette.h"
#include "app/user_writes.h"
#include "platform/defaults_keys.h"
#include "ui/system/system_cards.h"
#include "ui/system/system_screen_parts.h"

namespace morvantide::ui {
namespace {

constexpr int kRowSpacing = 14;

// Adapts the text to the running platform's terms before converting it to a QString.
QString platformText(std::string_view text) { return app::toQString(app::adaptToPlatform(text)); }

}  // namespace

SystemInfoView::SystemInfoView(const app::ScreenServices& services, QWidget* parent)
    : app::ToolScreenFrame("info.circle.fill", app::VeskPalette::slate, QStringLiteral("System Information"),
                           platformText("Read directly from this Mac's hardware and OS."), parent),
      services_(services) {
  setObjectName(QStringLiteral("systemInfo"));
  busy_ = new app::BusyView(QString(), busyHeight);
  busy_->setObjectName(QStringLiteral("busy"));
  addContent(busy_);

  card_ = system_parts::makeRowsCard(kRowSpacing, rows_);
  card_->setObjectName(QStringLiteral("infoCard"));
  addContent(card_);

  serialToggle_ = new QCheckBox(QStringLiteral("Show serial number"));
  serialToggle_->setObjectName(QStringLiteral("serialToggle"));
  serialToggle_->setChecked(showSerial());
  // Only a change by the user reads again; showing the screen is no change.
  connect(serialToggle_, &QCheckBox::toggled, this, &SystemInfoView::setShowSerial);
  addContent(serialToggle_, 0, Qt::AlignLeft);
  auto* note =
      new app::StyledLabel(platformText("Off by default since a serial number can identify this specific Mac."),
                           app::TextStyle::caption, app::Foreground::secondary);
  note->setWordWrap(true);
  note_ = note;
  note_->setObjectName(QStringLiteral("serialNote"));
  addContent(note_);

  // With no reading held yet, this shows only the busy view; the card, toggle and note stay hidden
  // until a reading arrives.
  showInfo();
  load();
}

bool SystemInfoView::showSerial() const {
  return services_.defaults.boolValue(platform::defaults_keys::showSerialNumber);
}

void SystemInfoView::setShowSerial(bool show) {
  // When called from code, setChecked re-enters this method through toggled; that inner call
  // stores and reloads, and this outer call then finds the setting equal and returns.
  if (serialToggle_->isChecked() != show) serialToggle_->setChecked(show);
  // A repeated call with the stored value neither writes nor reloads.
  if (show == showSerial()) return;
  // A write that fails keeps the value for this run, and the user is told.
  (void)app::storeSetting(this, services_.defaults, platform::defaults_keys::showSerialNumber, show);
  // The serial number leaves the screen at once, before the new reading comes.
  showInfo();
  load();
}

void SystemInfoView::load() {
  const bool includeSerial = showSerial();
  // The stop token is ignored, so older reads run to their end and are only dropped when they
  // arrive.
  const auto number = ++loadNumber_;
  services_.jobs.run(
      this, [&reader = services_.systemInfo, includeSerial](std::stop_token) { return reader.read(includeSerial); },
      [this, number](services::SystemInfoReader::Info info) {
        if (number != loadNumber_) return;
        info_ = std::move(info);
        showInfo();
      });
}

void SystemInfoView::showInfo() {
  // After the first reading, later loads keep the old rows on screen until the new ones arrive,
  // instead of going back to the busy view.
  busy_->setVisible(!info_);
  card_->setVisible(info_.has_value());
  serialToggle_->setVisible(info_.has_value());
  note_->setVisible(info_.has_value());
  if (!info_) return;
  system_parts::clearRows(rows_);
  // showSerial() is read now rather than the load's includeSerial, so turning the setting off
  // drops the serial row even from a reading that still holds it.
  for (const auto& [label, value] : system_cards::systemInfoRows(*info_, showSerial())) {
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("infoRow"));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    auto* name = new app::StyledLabel(label, app::TextStyle::body, app::Foreground::secondary);
    name->setObjectName(QStringLiteral("infoLabel"));
    // A fixed label width lines the values up in one column across rows.
    name->setFixedWidth(labelWidth);
    line->addWidget(name);
    auto* text = system_parts::makeDataLabel(value, app::TextStyle::body);
    text->setObjectName(QStringLiteral("infoValue"));
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    line->addWidget(text, 1);
    rows_->addWidget(row);
  }
}

}  // namespace morvantide::ui
