/*
 * Runs the Network screen's sample-on-demand cycle: load() starts one read of the network stats
 * reader on the job runner, and its callbacks store either a snapshot or a failure message before
 * showState() picks which of the busy view, the card grid and the note label is shown. The cards
 * are rebuilt only after a successful sample.
 */
#include "ui/system/network_view.h"

#include <QHBoxLayout>
#include <QPushButton>

#include "app/kit/busy_view.h"
#include "app/kit/stat_card_grid.h"
#include "app/kit/styled_label.h"
#include "app/kit/vesk_palette.h"
#include "ui/system/system_cards.h"
#include "ui/system/system_screen_parts.h"

namespace morvantide::ui {

NetworkView::NetworkView(const app::ScreenServices& services, QWidget* parent)
    : app::ToolScreenFrame("network", app::VeskPalette::amber, QStringLiteral("Network"),
                           QStringLiteral("Real throughput measured from a 1-second sample of your active interface."),
                           parent),
      services_(services) {
  setObjectName(QStringLiteral("network"));
  refreshButton_ = system_parts::makeRefreshButton();
  connect(refreshButton_, &QPushButton::clicked, this, &NetworkView::load);
  controls()->addWidget(refreshButton_, 0, Qt::AlignVCenter);

  busy_ = new app::BusyView(QStringLiteral("Sampling traffic\u2026"));
  busy_->setObjectName(QStringLiteral("busy"));
  addContent(busy_);
  grid_ = new app::StatCardGrid;
  grid_->setObjectName(QStringLiteral("networkCards"));
  addContent(grid_);
  noData_ = new app::StyledLabel(QStringLiteral("No data yet."), app::TextStyle::body, app::Foreground::secondary);
  noData_->setObjectName(QStringLiteral("noData"));
  // Plain text, so a failure message is shown as written and never read as markup.
  noData_->setTextFormat(Qt::PlainText);
  noData_->setWordWrap(true);
  addContent(noData_);

  // Sets a consistent first state before load() switches to the busy view.
  showState();
  load();
}

NetworkView::~NetworkView() { loadJob_.requestStop(); }

void NetworkView::load() {
  // Refresh is disabled while sampling; this guard also covers direct calls.
  if (loading_) return;
  loading_ = true;
  showState();
  // A stop (the screen going) cuts the reader's one-second pause short; its result is dropped.
  loadJob_ = services_.jobs.run(
      this, [&reader = services_.networkStats](std::stop_token stop) { return reader.read(std::move(stop)); },
      [this](services::NetworkStatsReader::Snapshot snapshot) {
        snapshot_ = std::move(snapshot);
        // A new sample clears an earlier failure, so the note's text falls back to "No data yet."
        // for later use.
        failure_.reset();
        loading_ = false;
        system_parts::showCards(*grid_, system_cards::networkCards(*snapshot_));
        showState();
      },
      [this](const QString& message) {
        // The earlier sample is no longer what the traffic is, and "No data yet" would hide why.
        snapshot_.reset();
        failure_ = QStringLiteral("The traffic could not be sampled: %1").arg(message);
        loading_ = false;
        showState();
      });
}

void NetworkView::showState() {
  refreshButton_->setEnabled(!loading_);
  busy_->setVisible(loading_);
  // Three states: sampling shows only the busy view; a sample shows the grid; no sample shows the
  // note, with the failure's text when there is one, such as "The traffic could not be sampled:
  // …".
  grid_->setVisible(!loading_ && snapshot_.has_value());
  // The text is set even while the note is hidden, so it is right whenever the note shows.
  noData_->setText(failure_.value_or(QStringLiteral("No data yet.")));
  noData_->setVisible(!loading_ && !snapshot_);
}

}  // namespace morvantide::ui
