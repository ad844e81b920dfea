// The system screens on this machine's own readings: each once its first reading has come, the
// benchmarks while running and with their figures, the assistant with a few answers, and the
// Memory Optimizer's question before it asks an application to quit, where one runs.
#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>

#include "screenshots/scene_tour.h"

namespace morvantide::screenshots {
namespace {

// Shows the section's screen and waits until `name` is shown (its reading has come).
bool showLoaded(Tour& tour, app::SidebarSection section, const QString& name, int timeoutMs = 30000) {
  tour.show(section);
  if (!tour.waitFor(name, timeoutMs)) return false;
  tour.settle();
  return true;
}

// Waits until the screen's busy indicator has gone.
bool loaded(Tour& tour) {
  return tour.waitUntil(
      [&] {
        auto* busy = tour.find(QStringLiteral("busy"));
        return busy == nullptr || !busy->isVisible();
      },
      QStringLiteral("the first reading"));
}

bool memory(Tour& tour) {
  return showLoaded(tour, app::SidebarSection::memoryOptimizer, QStringLiteral("processRow")) &&
         tour.capture(QStringLiteral("system-memory-optimizer"));
}

bool memoryQuit(Tour& tour) {
  if (!showLoaded(tour, app::SidebarSection::memoryOptimizer, QStringLiteral("processRow"))) return false;
  // Only where a desktop application of this user is among the heaviest processes.
  if (tour.find(QStringLiteral("quitButton")) == nullptr) {
    std::fprintf(stderr, "no application to quit runs here: the question is not shown\n");
    return true;
  }
  if (!tour.click(QStringLiteral("quitButton"))) return false;
  auto* box = tour.find<QMessageBox>(QStringLiteral("confirmationDialog"));
  if (box == nullptr) return false;
  tour.settle();
  const bool ok = tour.capture(QStringLiteral("system-memory-optimizer-quit"), box);
  // Never sent from the tour: the question is answered with Cancel.
  box->reject();
  tour.settle();
  return ok;
}

bool cpu(Tour& tour) {
  if (!showLoaded(tour, app::SidebarSection::cpuMonitor, QStringLiteral("processRow"))) return false;
  // The second pass has measured the processor since the first.
  tour.settle(2500);
  return tour.capture(QStringLiteral("system-cpu-monitor"));
}

bool battery(Tour& tour) {
  tour.show(app::SidebarSection::battery);
  return loaded(tour) && (tour.settle(), tour.capture(QStringLiteral("system-battery")));
}

bool ssd(Tour& tour) {
  return showLoaded(tour, app::SidebarSection::ssdHealth, QStringLiteral("diskCards")) &&
         tour.capture(QStringLiteral("system-ssd-health"));
}

bool network(Tour& tour) {
  return showLoaded(tour, app::SidebarSection::network, QStringLiteral("networkCards")) &&
         tour.capture(QStringLiteral("system-network"));
}

bool security(Tour& tour) {
  return showLoaded(tour, app::SidebarSection::security, QStringLiteral("statusCard")) &&
         tour.capture(QStringLiteral("system-security"));
}

bool benchmarks(Tour& tour) {
  tour.show(app::SidebarSection::benchmarks);
  if (!tour.capture(QStringLiteral("system-benchmarks-idle")) || !tour.click(QStringLiteral("runButton"))) return false;
  const bool running = tour.capture(QStringLiteral("system-benchmarks-running"));
  return running && tour.waitFor(QStringLiteral("benchmarkCards"), 120000) &&
         tour.capture(QStringLiteral("system-benchmarks-result"));
}

bool systemInfo(Tour& tour) {
  return showLoaded(tour, app::SidebarSection::systemInfo, QStringLiteral("infoCard")) &&
         tour.capture(QStringLiteral("system-system-info"));
}

bool assistant(Tour& tour) {
  tour.show(app::SidebarSection::veskAssistant);
  // The monitor's first refresh has ended, so the answers carry measured figures.
  tour.settle(1500);
  auto* field = tour.find<QLineEdit>(QStringLiteral("questionField"));
  if (field == nullptr) return false;
  // More than the transcript holds: the newest answer is the one in sight.
  for (const auto* question : {"what is DerivedData", "How much disk space do I have?", "is my battery ok",
                               "is it safe to delete ~/.npm/_cacache", "is it safe to delete ~/.cache/thumbnails"}) {
    field->setText(QString::fromUtf8(question));
    if (!tour.click(QStringLiteral("sendButton"))) return false;
  }
  tour.settle();
  return tour.capture(QStringLiteral("system-vesk-assistant"));
}

bool privacy(Tour& tour) {
  tour.show(app::SidebarSection::privacy);
  // The cells are enabled, or say that there is no page, once the pages were looked up.
  if (!tour.waitUntil(
          [&] {
            auto* cell = tour.find<QAbstractButton>(QStringLiteral("privacyCell"));
            return cell != nullptr && (cell->isEnabled() || !cell->toolTip().isEmpty());
          },
          QStringLiteral("the settings pages"))) {
    return false;
  }
  tour.settle();
  return tour.capture(QStringLiteral("system-privacy"));
}

const bool registeredMemory = registerScene("system-memory-optimizer", memory);
const bool registeredMemoryQuit = registerScene("system-memory-optimizer-quit", memoryQuit);
const bool registeredCpu = registerScene("system-cpu-monitor", cpu);
const bool registeredBattery = registerScene("system-battery", battery);
const bool registeredSsd = registerScene("system-ssd-health", ssd);
const bool registeredNetwork = registerScene("system-network", network);
const bool registeredSecurity = registerScene("system-security", security);
const bool registeredBenchmarks = registerScene("system-benchmarks", benchmarks);
const bool registeredInfo = registerScene("system-system-info", systemInfo);
const bool registeredAssistant = registerScene("system-vesk-assistant", assistant);
const bool registeredPrivacy = registerScene("system-privacy", privacy);

}  // namespace
}  // namespace morvantide::screenshots
