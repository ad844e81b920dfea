/*
 * Turns the cleaning screens' data into the strings they show: button labels, result messages, the
 * Dashboard's summary tiles and its figure cards. Byte amounts go through bytes and item counts
 * through items, so every screen words them alike. The tile and card builders decide which entries
 * appear and in what order, and tileDetail reads a tile's cleanable flag to choose its wording.
 */
#include "ui/cleaning/cleaning_screen_texts.h"

#include <algorithm>

#include "app/kit/platform_terms.h"
#include "app/kit/text_formats.h"
#include "core/byte_count_format.h"

namespace morvantide::ui::cleaning_texts {

using engine::PaletteColor;

QString fixed(std::string_view text) { return app::toQString(app::adaptToPlatform(text)); }

QString bytes(std::int64_t count) { return app::toQString(formatByteCount(count)); }

namespace {

// Every item count of these screens comes through here, cast from size_t to the signed count
// countText takes.
QString items(std::size_t count) { return app::countText(static_cast<std::int64_t>(count), "item", "items"); }

}  // namespace

QString moveButtonLabel(std::size_t selectedCount, std::int64_t selectedBytes) {
  // With nothing selected the button is disabled and names no amount.
  if (selectedCount == 0) return QStringLiteral("Move to Trash");
  return QStringLiteral("Move %1 to Trash").arg(bytes(selectedBytes));
}

QString itemsFoundText(std::size_t count) { return QStringLiteral("%1 found").arg(items(count)); }

QString notMovedText(std::size_t count) { return QStringLiteral("%1 could not be moved to Trash").arg(items(count)); }

QStringList notMovedTexts(std::size_t notMoved, std::span<const engine::MoveFailureReason> failures) {
  QStringList texts;
  std::size_t said = 0;
  // Reasons are walked in the enum's order, not in the order failures arrive, so the lines always
  // come out in the same order. A reason the system has no words for, or one with no failures,
  // gets no line of its own.
  for (const auto reason : allCases<engine::MoveFailureReason>()) {
    const auto why = engine::reasonText(reason);
    const auto count = static_cast<std::size_t>(std::count(failures.begin(), failures.end(), reason));
    if (!why || count == 0) continue;
    texts.append(QStringLiteral("%1: %2").arg(notMovedText(count), app::toQString(*why)));
    said += count;
  }
  // One plain line takes whatever no worded line covered, both failures without words and items
  // with no failure recorded. For example, notMoved 5 with failures {full, full, unworded} gives
  // one line for 2 with the reason, then one for 3. The comparison also keeps the unsigned
  // subtraction from wrapping when more failures than items are passed.
  if (notMoved > said) texts.append(notMovedText(notMoved - said));
  return texts;
}

QString skippedText(std::size_t count) {
  return QStringLiteral("Skipped %1 (changed since the scan, or kept by safe mode)").arg(items(count));
}

QString freedText(std::int64_t freed) { return QStringLiteral("Freed %1").arg(bytes(freed)); }

QString heldBackText(std::size_t count, std::int64_t heldBytes) {
  return QStringLiteral("Safe mode held back %1 (%2) modified in the last 24 hours.").arg(items(count), bytes(heldBytes));
}

std::vector<SummaryTile> summaryTiles(const app::SmartScanResult& result, bool looksForMail) {
  // The browser items are copied out of the junk list by category, so the first tile's figures
  // still include them.
  std::vector<engine::CleanableItem> browser;
  std::copy_if(result.junkItems.begin(), result.junkItems.end(), std::back_inserter(browser),
               [](const engine::CleanableItem& item) { return item.category == engine::CleanCategory::browserData; });
  const auto count = [](const auto& items) { return static_cast<std::int64_t>(items.size()); };
  std::vector<SummaryTile> tiles{
      {QStringLiteral("Junk & caches"), count(result.junkItems), result.junkBytes(), "trash", PaletteColor::emerald},
      {QStringLiteral("Browser caches"), count(browser), app::totalBytes(browser), "globe", PaletteColor::sapphire},
  };
  if (looksForMail) {
    tiles.push_back({QStringLiteral("Mail attachments"), count(result.mailItems), result.mailBytes(), "envelope",
                     PaletteColor::amethyst});
  }
  tiles.push_back({QStringLiteral("Old Downloads"), count(result.downloadItems), result.downloadBytes(),
                   "arrow.down.circle", PaletteColor::amber});
  // Large files take their figures from the result's own totals rather than from an item list, and
  // are marked not cleanable, so tileDetail gives them the Large File Finder line and no size.
  tiles.push_back({QStringLiteral("Large files"), result.largeFileCount, result.largeFileBytes, "doc.badge.gearshape",
                   PaletteColor::slate, false});
  return tiles;
}

QString tileDetail(const SummaryTile& tile) {
  if (!tile.cleanable) {
    return QStringLiteral("%1 \u00b7 review in Large File Finder").arg(app::countText(tile.count, "file", "files"));
  }
  return QStringLiteral("%1 \u00b7 %2").arg(app::countText(tile.count, "item", "items"), bytes(tile.bytes));
}

QString malwareText(std::size_t findings) {
  if (findings == 0) return QStringLiteral("No suspicious launch items found");
  return QStringLiteral("%1 \u2014 review in Malware Scan")
      .arg(app::countText(static_cast<std::int64_t>(findings), "suspicious launch item", "suspicious launch items"));
}

QString scanFooter(const app::SmartScanResult& result, const QLocale& locale) {
  return QStringLiteral("Scanned %1 \u00b7 %2")
      .arg(app::shortTimeText(result.scannedAt, locale),
           app::countText(static_cast<std::int64_t>(result.launchItemCount), "startup item", "startup items"));
}

QString cleanConfirmationText(std::size_t count, std::int64_t total) {
  // The pronoun follows the count: exactly one item reads "it", and zero or many read "them".
  return QStringLiteral("This moves %1 (%2) to the Trash. You can restore %3 until you empty the Trash.")
      .arg(items(count), bytes(total), count == 1 ? QStringLiteral("it") : QStringLiteral("them"));
}

QString movedText(std::int64_t moved) { return QStringLiteral("Moved %1 to the Trash.").arg(bytes(moved)); }

std::vector<StatCard> statCards(const services::SystemHealthSnapshot& snapshot, std::int64_t menuBarJunkBytes,
                                bool systemWideCleaning) {
  std::vector<StatCard> cards{
      {QStringLiteral("Storage Used"), app::percentText(snapshot.storageUsedFraction),
       bytes(snapshot.storageFreeBytes) + QStringLiteral(" free"), "internaldrive", PaletteColor::sapphire},
      {QStringLiteral("Memory"), app::percentText(snapshot.memoryUsedFraction), std::nullopt, "memorychip",
       PaletteColor::amethyst},
      {QStringLiteral("CPU"), app::percentText(snapshot.cpuUsageFraction), std::nullopt, "cpu", PaletteColor::slate},
  };
  // The battery card is added only when the snapshot has a battery fraction, and its subtitle
  // appears only while charging.
  if (snapshot.batteryFraction) {
    cards.push_back({QStringLiteral("Battery"), app::percentText(*snapshot.batteryFraction),
                     snapshot.isCharging ? std::optional(QStringLiteral("Charging")) : std::nullopt, "battery.100",
                     PaletteColor::emerald});
  }
  // Shows the larger of the snapshot's junk total and the one passed in, so the smaller figure
  // never hides the other. The subtitle tells whether system caches were counted.
  cards.push_back({QStringLiteral("Junk Files Found"), bytes(std::max(snapshot.junkFilesBytes, menuBarJunkBytes)),
                   systemWideCleaning ? QStringLiteral("Home + system caches") : QStringLiteral("Home folder only"),
                   "trash", PaletteColor::garnet});
  return cards;
}

}  // namespace morvantide::ui::cleaning_texts
