/*
 * Runs the CPU Monitor's live loop: each pass asks the shared health monitor to refresh, reads the
 * top processor users on the job runner, shows them, then arms the continuous timer for the next
 * pass. The overall-load card is fed only by the monitor's snapshotChanged signal, so it moves
 * with any published refresh, not just this screen's. reading_ is true from the start of a read
 * until either callback runs, and the destructor stops both the timer and the pending read.
 */
#include "ui/system/cpu_monitor_view.h"

#include <QHBoxLayout>

#include "app/kit/stat_card_view.h"
#include "app/kit/text_formats.h"
#include "app/kit/vesk_palette.h"
#include "app/system_health_monitor.h"
#include "ui/system/system_cards.h"
#include "ui/system/system_screen_parts.h"

namespace morvantide::ui {
CPUMonitorView::CPUMonitorView(const app::ScreenServices& services, QWidget* parent)
    : app::ToolScreenFrame("cpu.fill", app::VeskPalette::slate, QStringLiteral("CPU Monitor"),
                           QStringLiteral("Live system CPU load and the processes using it most, refreshed every 2 "
                                          "seconds while this screen is open."),
                           parent),
      services_(services),
      timer_(services.makeContinuousTimer()) {
  setObjectName(QStringLiteral("cpuMonitor"));
  liveToggle_ = new system_parts::SwitchToggle(QStringLiteral("Live"));
  liveToggle_->setObjectName(QStringLiteral("liveToggle"));
  // Checked before the first pass so the constructor starts reading; unchecked, that pass would
  // only sleep.
  liveToggle_->setChecked(true);
  controls()->addWidget(liveToggle_, 0, Qt::AlignVCenter);

  cpuCard_ = system_parts::makeSnapshotCard(QStringLiteral("Overall CPU Usage"), "cpu", app::VeskPalette::slate,
                                            QStringLiteral("cpuCard"));
  addContent(cpuCard_, 0, Qt::AlignLeft);
  section_ = new system_parts::ProcessSection(QStringLiteral("Top CPU Users"));
  addContent(section_);

  // The card follows every published snapshot, this screen's refreshes and any other.
  connect(&services_.healthMonitor, &app::SystemHealthMonitor::snapshotChanged, this, &CPUMonitorView::showSnapshot);
  // Shows the monitor's current snapshot at once instead of waiting for the next publish.
  showSnapshot();
  pass();
}

CPUMonitorView::~CPUMonitorView() {
  // The timer may be absent, which sleep also allows for.
  if (timer_) timer_->stop();
  readJob_.requestStop();
}

bool CPUMonitorView::isLive() const { return liveToggle_->isChecked(); }

void CPUMonitorView::setLive(bool live) { liveToggle_->setChecked(live); }

void CPUMonitorView::pass() {
  // Off means no refresh and no read, but the loop keeps re-arming so that turning Live on is
  // noticed at the next wake.
  if (!isLive()) {
    sleep();
    return;
  }
  // The card updates from this refresh through snapshotChanged, not through the read below.
  services_.healthMonitor.refresh();
  reading_ = true;
  // The next pass waits for the end of this reading: the period runs from there.
  readJob_ = services_.jobs.run(
      this, [&reader = services_.processStats](std::stop_token) { return reader.topByCPU(processLimit); },
      [this](std::vector<services::ProcessStatsReader::ProcessStat> processes) {
        reading_ = false;
        processes_ = std::move(processes);
        showProcesses();
        sleep();
      },
      [this](const QString&) {
        // A failed read keeps the previous list on screen and still sleeps, so one failure does
        // not end the loop.
        reading_ = false;
        sleep();
      });
}

void CPUMonitorView::sleep() {
  // Without a timer the loop ends after this pass.
  if (timer_) timer_->start(interval, [this] { pass(); });
}

void CPUMonitorView::showSnapshot() {
  cpuCard_->setValue(system_cards::percentText(services_.healthMonitor.snapshot().cpuUsageFraction));
}

void CPUMonitorView::showProcesses() {
  // The rows are rebuilt from processes_ on each reading and replace the old ones whole.
  std::vector<QWidget*> rows;
  for (const auto& process : processes_) {
    auto* share = system_parts::makeDataLabel(system_cards::processorShareText(process.cpuPercent),
                                              app::TextStyle::body, app::Foreground::secondary);
    share->setObjectName(QStringLiteral("processShare"));
    rows.push_back(system_parts::ProcessSection::makeRow(app::toQString(process.name), {share}));
  }
  section_->setRows(rows);
}

}  // namespace morvantide::ui
