#include "ui/system/battery_view.h"

#include <QHBoxLayout>
#include <QPushButton>

#include "app/kit/busy_view.h"
#include "app/kit/glass_card.h"
#include "app/kit/platform_terms.h"
#include "app/kit/stat_card_grid.h"
#include "app/kit/text_formats.h"
#include "app/kit/vesk_palette.h"
#include "app/system_health_monitor.h"
#include "ui/system/system_cards.h"
#include "ui/system/system_screen_parts.h"

namespace morvantide::ui {

BatteryView::BatteryView(const app::ScreenServices& services, QWidget* parent)
    : app::ToolScreenFrame("battery.100.bolt", app::VeskPalette::amber, QStringLiteral("Battery"),
                           app::toQString(app::adaptToPlatform(
                               "Read from this Mac's battery controller via ioreg \u2014 real values, not estimates.")),
                           parent),
      services_(services) {
  setObjectName(QStringLiteral("battery"));
  auto* refresh = system_parts::makeRefreshButton();
  connect(refresh, &QPushButton::clicked, this, &BatteryView::load);
  controls()->addWidget(refresh, 0, Qt::AlignVCenter);

  busy_ = new app::BusyView;
  busy_->setObjectName(QStringLiteral("busy"));
  addContent(busy_);
  grid_ = new app::StatCardGrid;
  grid_->setObjectName(QStringLiteral("batteryCards"));
  addContent(grid_);
  noBattery_ = new app::GlassCard(system_parts::makeNote(
      "info.circle", app::ThemedColor(&system_parts::secondaryTextColour),
      QStringLiteral("No battery found \u2014 likely a desktop without one.")));
  noBattery_->setObjectName(QStringLiteral("noBattery"));
  noBattery_->hide();
  addContent(noBattery_);

  // The charge comes from the shared snapshot and may change after the other cards.
  connect(&services_.healthMonitor, &app::SystemHealthMonitor::snapshotChanged, this, &BatteryView::showCards);
  showCards();
  load();
}

BatteryView::~BatteryView() { loadJob_.requestStop(); }

void BatteryView::load() {
  services_.healthMonitor.refresh();
  // Loads are not guarded against each other: the last to end wins, as each is a fresh reading.
  loadJob_ = services_.jobs.run(
      this, [&reader = services_.hardwareStatus](std::stop_token) { return reader.readBattery(); },
      [this](services::HardwareStatusReader::BatteryDetail detail) {
        detail_ = std::move(detail);
        showCards();
      });
}

void BatteryView::showCards() {
  busy_->setVisible(!detail_);
  grid_->setVisible(detail_.has_value());
  noBattery_->hide();
  if (!detail_) return;
  const auto cards = system_cards::batteryCards(services_.healthMonitor.snapshot(), *detail_);
  system_parts::showCards(*grid_, cards);
  // Nothing read at all: there is no battery to read, rather than a screen left blank.
  grid_->setVisible(!cards.empty());
  noBattery_->setVisible(cards.empty());
}

}  // namespace morvantide::ui
