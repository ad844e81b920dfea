/*
 * Backs the Memory Optimizer: load() reads the top memory users per application on the job runner,
 * and both of its callbacks set loading_, failure_ and processes_ before calling showProcesses(),
 * which redraws from those three alone. The usage card follows the shared monitor's
 * snapshotChanged signal only. A running application's row carries a Quit button that goes through
 * confirmQuit: a confirmation dialog, then the quit request as its own job, with the list showing
 * the change only at its next reading.
 */
#include "ui/system/memory_optimizer_view.h"

#include <QHBoxLayout>
#include <QPushButton>

#include "app/kit/accessible_role.h"
#include "app/kit/busy_view.h"
#include "app/kit/confirmation_dialog.h"
#include "app/kit/stat_card_view.h"
#include "app/kit/text_formats.h"
#include "app/kit/vesk_palette.h"
#include "app/system_health_monitor.h"
#include "services/apps/running_applications.h"
#include "ui/system/system_cards.h"
#include "ui/system/system_screen_parts.h"

namespace morvantide::ui {
MemoryOptimizerView::MemoryOptimizerView(const app::ScreenServices& services, QWidget* parent)
    : app::ToolScreenFrame("memorychip.fill", app::VeskPalette::amethyst, QStringLiteral("Memory Optimizer"),
                           QStringLiteral("Real memory usage, ranked by app. Quit asks first, then asks the app to "
                                          "close as when you close it yourself \u2014 work it has not saved may "
                                          "be lost."),
                           parent),
      services_(services) {
  setObjectName(QStringLiteral("memoryOptimizer"));
  refreshButton_ = system_parts::makeRefreshButton();
  connect(refreshButton_, &QPushButton::clicked, this, &MemoryOptimizerView::load);
  controls()->addWidget(refreshButton_, 0, Qt::AlignVCenter);

  memoryCard_ = system_parts::makeSnapshotCard(QStringLiteral("System Memory Used"), "memorychip",
                                               app::VeskPalette::amethyst, QStringLiteral("memoryCard"));
  addContent(memoryCard_, 0, Qt::AlignLeft);
  busy_ = new app::BusyView;
  busy_->setObjectName(QStringLiteral("busy"));
  addContent(busy_);
  section_ = new system_parts::ProcessSection(QStringLiteral("Top Memory Users"));
  addContent(section_);

  // The card follows whatever refresh of the shared monitor published last.
  connect(&services_.healthMonitor, &app::SystemHealthMonitor::snapshotChanged, this,
          &MemoryOptimizerView::showSnapshot);
  // Shows the monitor's last snapshot at once rather than an empty card.
  showSnapshot();
  load();
}

MemoryOptimizerView::~MemoryOptimizerView() { loadJob_.requestStop(); }

void MemoryOptimizerView::load() {
  // Refresh is disabled while loading, but load() is public; the guard keeps a second read from
  // replacing loadJob_ while one runs.
  if (loading_) return;
  loading_ = true;
  // Switches to the busy view and disables Refresh before the job starts.
  showProcesses();
  loadJob_ = services_.jobs.run(
      this, [&reader = services_.processStats](std::stop_token) {
        return reader.topByMemoryPerApplication(processLimit);
      },
      [this](std::vector<services::ProcessStatsReader::ProcessStat> processes) {
        processes_ = std::move(processes);
        // A success clears any earlier failure, so the list shows again instead of the note.
        failure_.reset();
        loading_ = false;
        showProcesses();
      },
      [this](const QString& message) {
        // The old list is dropped so topProcesses() does not report rows from before the failure.
        processes_.clear();
        failure_ = QStringLiteral("The processes could not be read: %1").arg(message);
        loading_ = false;
        showProcesses();
      });
}

void MemoryOptimizerView::showSnapshot() {
  memoryCard_->setValue(system_cards::percentText(services_.healthMonitor.snapshot().memoryUsedFraction));
}

void MemoryOptimizerView::showProcesses() {
  // While loading only the busy view shows; the section, with the previous rows, stays hidden
  // until the reading ends.
  refreshButton_->setEnabled(!loading_);
  busy_->setVisible(loading_);
  section_->setVisible(!loading_);
  // Nothing is rebuilt while loading, since the callbacks call this again when the reading ends.
  if (loading_) return;
  if (failure_) {
    // An empty list would say that nothing uses memory.
    auto* note = system_parts::makeNote("exclamationmark.triangle.fill", app::VeskPalette::amber, *failure_);
    note->setObjectName(QStringLiteral("readFailure"));
    section_->setRows({note});
    return;
  }
  std::vector<QWidget*> rows;
  for (const auto& process : processes_) {
    auto* memory = system_parts::makeDataLabel(system_cards::memoryText(process.memoryBytes), app::TextStyle::body,
                                               app::Foreground::secondary);
    memory->setObjectName(QStringLiteral("processMemory"));
    std::vector<QWidget*> trailing{memory};
    // Only rows tied to a running application get a Quit button; the others show their memory
    // alone.
    if (process.runningApp) {
      auto* quit = new QPushButton(QStringLiteral("Quit"));
      quit->setObjectName(QStringLiteral("quitButton"));
      // Each application's row has one: a reader hears which application it asks, as its question does.
      app::setAccessibleRowButton(quit, QStringLiteral("Quit %1"), app::toQString(process.runningApp->name),
                                  {app::toQString(process.name), memory->text()});
      connect(quit, &QPushButton::clicked, this,
              [this, application = *process.runningApp] { confirmQuit(application); });
      trailing.push_back(quit);
    }
    rows.push_back(system_parts::ProcessSection::makeRow(app::toQString(process.name), trailing));
  }
  section_->setRows(rows);
}

void MemoryOptimizerView::confirmQuit(const services::RunningApplication& application) {
  const QString name = app::toQString(application.name);
  app::askToConfirm(this,
                    {QStringLiteral("Quit %1?").arg(name),
                     QStringLiteral("%1 is asked to quit, as when you close it yourself. Work it has not saved may be "
                                    "lost.")
                         .arg(name),
                     {},
                     QStringLiteral("Quit"),
                     true},
                    [this, application] {
                      // The request goes out even if the screen is left meanwhile; the list shows the
                      // change at its next reading.
                      services_.jobs.run(
                          this,
                          [&session = services_.desktopSession, application](std::stop_token) {
                            // The empty completion handler drops the result, so the screen says
                            // nothing of whether the application quit.
                            return services::running_applications::quit(session, application);
                          },
                          [](bool) {});
                    });
}

}  // namespace morvantide::ui
