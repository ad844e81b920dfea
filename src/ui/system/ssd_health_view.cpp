/*
 * Builds the SSD Health screen and fills it from disk readings. The busy view stays up until the
 * first reading arrives; after that, the card grid shows along with at most one of the two notes.
 * load runs the hardware reader as a job, and its callback stores disk_ and calls showDisk.
 * showDisk sets every part's visibility from disk_ and system_cards::smartNote, then rebuilds the
 * cards.
 */
#include "ui/system/ssd_health_view.h"

#include <QHBoxLayout>
#include <QPushButton>

#include "app/kit/busy_view.h"
#include "app/kit/glass_card.h"
#include "app/kit/platform_terms.h"
#include "app/kit/stat_card_grid.h"
#include "app/kit/text_formats.h"
#include "app/kit/typography.h"
#include "app/kit/vesk_palette.h"
#include "ui/system/system_cards.h"
#include "ui/system/system_screen_parts.h"

namespace morvantide::ui {

SSDHealthView::SSDHealthView(const app::ScreenServices& services, QWidget* parent)
    : app::ToolScreenFrame(
          "internaldrive.fill", app::VeskPalette::amber, QStringLiteral("SSD Health"),
          app::toQString(app::adaptToPlatform("Read from diskutil \u2014 real SMART status for your startup disk.")),
          parent),
      services_(services) {
  setObjectName(QStringLiteral("ssdHealth"));
  auto* refresh = system_parts::makeRefreshButton();
  connect(refresh, &QPushButton::clicked, this, &SSDHealthView::load);
  controls()->addWidget(refresh, 0, Qt::AlignVCenter);

  busy_ = new app::BusyView;
  busy_->setObjectName(QStringLiteral("busy"));
  addContent(busy_);
  grid_ = new app::StatCardGrid;
  grid_->setObjectName(QStringLiteral("diskCards"));
  addContent(grid_);
  warning_ = new app::GlassCard(system_parts::makeNote(
      "exclamationmark.triangle.fill", app::VeskPalette::garnet,
      QStringLiteral("SMART status is not reporting \"Verified\". Back up your data and consider having this drive "
                     "checked.")));
  warning_->setObjectName(QStringLiteral("smartWarning"));
  addContent(warning_);
  unknownNote_ = new app::GlassCard(system_parts::makeNote(
      "info.circle", app::ThemedColor(&system_parts::secondaryTextColour),
      QStringLiteral("SMART status is not available: the disk service (UDisks) is not running here, or this drive "
                     "does not report SMART. This says nothing about the health of the drive.")));
  unknownNote_->setObjectName(QStringLiteral("smartUnknown"));
  addContent(unknownNote_);

  // With no reading yet, this shows only the busy view.
  showDisk();
  load();
}

SSDHealthView::~SSDHealthView() { loadJob_.requestStop(); }

void SSDHealthView::load() {
  // There is no guard against a reading in flight: each Refresh starts a new job and replaces
  // loadJob_. Every reading that completes overwrites disk_, so the last one to arrive is what
  // stays on screen.
  loadJob_ = services_.jobs.run(
      this, [&reader = services_.hardwareStatus](std::stop_token) { return reader.readDisk(); },
      [this](services::HardwareStatusReader::DiskHealth disk) {
        disk_ = std::move(disk);
        showDisk();
      });
}

void SSDHealthView::showDisk() {
  // Once any reading has arrived, the busy view does not come back during a refresh, because disk_
  // stays set.
  busy_->setVisible(!disk_);
  grid_->setVisible(disk_.has_value());
  // Without a reading, the note is none, so neither note shows. With a reading, a missing SMART
  // status gives the plain unknown note, and any status other than "Verified" gives the warning.
  const auto note = disk_ ? system_cards::smartNote(*disk_) : system_cards::SmartNote::none;
  warning_->setVisible(note == system_cards::SmartNote::warning);
  unknownNote_->setVisible(note == system_cards::SmartNote::unknown);
  if (disk_) system_parts::showCards(*grid_, system_cards::ssdCards(*disk_));
}

}  // namespace morvantide::ui
