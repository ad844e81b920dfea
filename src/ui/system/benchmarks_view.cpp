/*
 * Builds the Benchmarks screen: a Run button in the header and, below it, one of three contents: a
 * busy view, the result cards or a "no run yet" note. run sets running_ and starts the benchmark
 * on a background job. When the job ends, it stores the result and refills the grid. showState
 * then matches the button and the three contents to running_ and result_.
 */
#include "ui/system/benchmarks_view.h"

#include <QHBoxLayout>
#include <algorithm>

#include "app/job_runner.h"
#include "app/kit/busy_view.h"
#include "app/kit/platform_terms.h"
#include "app/kit/stat_card_grid.h"
#include "app/kit/styled_label.h"
#include "app/kit/text_formats.h"
#include "app/kit/tinted_button.h"
#include "app/kit/vesk_palette.h"
#include "ui/system/system_cards.h"
#include "ui/system/system_screen_parts.h"

namespace morvantide::ui {

BenchmarksView::BenchmarksView(const app::ScreenServices& services, QWidget* parent)
    : app::ToolScreenFrame("speedometer", app::VeskPalette::amber, QStringLiteral("Benchmarks"),
                           app::toQString(app::adaptToPlatform(
                               "Real, on-device measurements \u2014 a half-second SHA-256 hashing burst for CPU, and a "
                               "128 MB throwaway file in your temp folder for disk.")),
                           parent),
      services_(services) {
  setObjectName(QStringLiteral("benchmarks"));
  runButton_ = new app::TintedButton(QStringLiteral("Run Benchmark"), app::TintedButton::Look::filled);
  runButton_->setObjectName(QStringLiteral("runButton"));
  connect(runButton_, &QPushButton::clicked, this, &BenchmarksView::run);
  // As wide as its longer label, so that the header does not move while a run starts and ends.
  runButton_->setText(QStringLiteral("Running\u2026"));
  const int runningWidth = runButton_->sizeHint().width();
  runButton_->setText(QStringLiteral("Run Benchmark"));
  // Takes the wider of the two hints. If "Running…" measures 96 px and "Run Benchmark" 120 px, the
  // minimum is 120.
  runButton_->setMinimumWidth(std::max(runningWidth, runButton_->sizeHint().width()));
  controls()->addWidget(runButton_, 0, Qt::AlignVCenter);

  busy_ = new app::BusyView(QStringLiteral("Benchmarking CPU and disk\u2026"));
  busy_->setObjectName(QStringLiteral("busy"));
  addContent(busy_);
  grid_ = new app::StatCardGrid;
  grid_->setObjectName(QStringLiteral("benchmarkCards"));
  addContent(grid_);
  noResult_ =
      new app::StyledLabel(QStringLiteral("No benchmark run yet."), app::TextStyle::body, app::Foreground::secondary);
  noResult_->setObjectName(QStringLiteral("noResult"));
  addContent(noResult_);
  showState();
}

void BenchmarksView::run() {
  // Guards against a second run while one is in progress, besides the button being disabled.
  if (running_) return;
  running_ = true;
  showState();
  // The runner does not stop halfway: its file is removed at its end whatever happens here.
  services_.jobs.run(
      this, [&runner = services_.benchmarks](std::stop_token) { return runner.run(); },
      [this](services::BenchmarkRunner::Result result) {
        result_ = result;
        running_ = false;
        system_parts::showCards(*grid_, system_cards::benchmarkCards(result));
        showState();
      },
      [this](const QString&) {
        // A failed run keeps any earlier result, which showState shows again.
        running_ = false;
        showState();
      });
}

void BenchmarksView::showState() {
  runButton_->setEnabled(!running_);
  runButton_->setText(running_ ? QStringLiteral("Running\u2026") : QStringLiteral("Run Benchmark"));
  busy_->setVisible(running_);
  // Exactly one of the three contents is visible: the busy view while running, otherwise the grid
  // if a result exists, else the note.
  grid_->setVisible(!running_ && result_.has_value());
  noResult_->setVisible(!running_ && !result_);
}

}  // namespace morvantide::ui
