/*
 * Maps each smart-scan phase to its status text through one table, and builds from that table both
 * the ordered phase list and the lookup from text to phase.
 */
#include "app/smart_scan_phase.h"

namespace morvantide::app {
namespace {

struct PhaseRow {
  SmartScanPhase phase;
  std::string_view text;
};

// Rows must stay in enum order because rawValue indexes by the enum's value. For example, storage
// (4) reads the fifth row, "Finding large files".
constexpr std::array<PhaseRow, 6> kRows{{
    {SmartScanPhase::junk, "Scanning caches and logs"},
    {SmartScanPhase::mail, "Scanning Mail attachments"},
    {SmartScanPhase::downloads, "Scanning old Downloads"},
    {SmartScanPhase::malware, "Checking launch items"},
    {SmartScanPhase::storage, "Finding large files"},
    {SmartScanPhase::launchItems, "Reviewing startup items"},
}};

// Built at compile time from the rows, so the phase list follows the table's order.
constexpr std::array<SmartScanPhase, kRows.size()> kAllPhases = [] {
  std::array<SmartScanPhase, kRows.size()> phases{};
  for (std::size_t i = 0; i < kRows.size(); ++i) phases[i] = kRows[i].phase;
  return phases;
}();

}  // namespace

std::string_view rawValue(SmartScanPhase phase) { return kRows[static_cast<std::size_t>(phase)].text; }

}  // namespace morvantide::app

namespace morvantide {

template <>
std::span<const app::SmartScanPhase> allCases<app::SmartScanPhase>() {
  return app::kAllPhases;
}

template <>
std::optional<app::SmartScanPhase> fromRawValue<app::SmartScanPhase>(std::string_view raw) {
  // Finds the phase by comparing `raw` with each phase's text.
  return caseWithRawValue(allCases<app::SmartScanPhase>(), raw,
                          [](app::SmartScanPhase phase) { return app::rawValue(phase); });
}

}  // namespace morvantide
