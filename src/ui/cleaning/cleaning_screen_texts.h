#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "app/smart_scan_result.h"
#include "engine/common/clean_category.h"
#include "engine/common/clean_operation_logger.h"
#include "services/health/system_health_snapshot.h"

// What the Dashboard, Smart Clean and Deep Clean screens show of their data. Counts never change
// their wording: "item(s)", or one word for every count.
namespace morvantide::ui::cleaning_texts {

// A fixed text of the screens, with what it names of another desktop named as it is here.
QString fixed(std::string_view text);
// A byte count as file listings show it: "6 MB", "0 bytes".
QString bytes(std::int64_t count);

// "Move 6 MB to Trash"
QString moveButtonLabel(std::size_t selectedCount, std::int64_t selectedBytes);
// "4 items found"
QString itemsFoundText(std::size_t count);
// "2 item(s) could not be moved to Trash"
QString notMovedText(std::size_t count);
// What a clean left of `notMoved` items, `failures` of which failed to move for these reasons:
// first one text for each reason the system can put in words ("2 item(s) could not be moved to
// Trash: the disk is full"), then notMovedText for the rest (refused, or failed otherwise).
// Empty when nothing was left.
QStringList notMovedTexts(std::size_t notMoved, std::span<const engine::MoveFailureReason> failures);
// "Skipped N items (changed since the scan, or kept by safe mode)": items a clean left where they
// were because they were no longer what the list showed.
QString skippedText(std::size_t count);
// "Freed 6 MB"
QString freedText(std::int64_t bytes);
// "Safe mode held back 3 items (790 MB) modified in the last 24 hours."
QString heldBackText(std::size_t count, std::int64_t bytes);

// One tile of the Dashboard's summary of a smart scan.
struct SummaryTile {
  QString title;
  std::int64_t count = 0;
  std::int64_t bytes = 0;
  std::string_view symbol;
  engine::PaletteColor tint;
  // Whether "Move to Trash" moves what it counts; the large files are only counted.
  bool cleanable = true;

  bool operator==(const SummaryTile&) const = default;
};

// The tiles, always in this order: all junk (browser caches included), the browser caches again
// on their own, Mail attachments (only where `looksForMail`: a platform whose mail keeps no files
// of its own never finds any), old Downloads, large files.
std::vector<SummaryTile> summaryTiles(const app::SmartScanResult& result, bool looksForMail);
// "3 items · 6 MB", or for the large files "2 files · review in Large File Finder".
QString tileDetail(const SummaryTile& tile);
// "No suspicious launch items found" or "2 suspicious launch item(s) — review in Malware Scan".
QString malwareText(std::size_t findings);
// "Scanned 3:42 PM · 4 startup item(s)"
QString scanFooter(const app::SmartScanResult& result, const QLocale& locale = QLocale());
// "This moves 3 items (6 MB) to the Trash. You can restore them until you empty the Trash."
QString cleanConfirmationText(std::size_t count, std::int64_t bytes);
// "Moved 6 MB to the Trash."
QString movedText(std::int64_t bytes);

// One figure card of the Dashboard.
struct StatCard {
  QString title;
  QString value;
  std::optional<QString> subtitle;
  std::string_view symbol;
  engine::PaletteColor tint;

  bool operator==(const StatCard&) const = default;
};

// The Dashboard's figure cards: storage, memory, processor, the battery when there is one, and
// the larger of the two junk totals, with where junk is looked for.
std::vector<StatCard> statCards(const services::SystemHealthSnapshot& snapshot, std::int64_t menuBarJunkBytes,
                                bool systemWideCleaning);

}  // namespace morvantide::ui::cleaning_texts
