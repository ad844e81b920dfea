#include "ui/cleaning/cleaning_screen_texts.h"

#include <algorithm>

#include "app/kit/platform_terms.h"
#include "app/kit/text_formats.h"
#include "core/byte_count_format.h"

namespace morvantide::ui::cleaning_texts {

using engine::PaletteColor;

QString fixed(std::string_view text) { return app::toQString(app::adaptToPlatform(text)); }

QString bytes(std::int64_t count) { return app::toQString(formatByteCount(count)); }

QString moveButtonLabel(std::int64_t selectedBytes) {
  return QStringLiteral("Move %1 to Trash").arg(bytes(selectedBytes));
}

QString itemsFoundText(std::size_t count) { return QStringLiteral("%1 items found").arg(count); }

QString notMovedText(std::size_t count) { return QStringLiteral("%1 item(s) could not be moved to Trash").arg(count); }

QString freedText(std::int64_t freed) { return QStringLiteral("Freed %1").arg(bytes(freed)); }

std::array<SummaryTile, 5> summaryTiles(const app::SmartScanResult& result) {
  std::vector<engine::CleanableItem> browser;
  std::copy_if(result.junkItems.begin(), result.junkItems.end(), std::back_inserter(browser),
               [](const engine::CleanableItem& item) { return item.category == engine::CleanCategory::browserData; });
  const auto count = [](const auto& items) { return static_cast<std::int64_t>(items.size()); };
  return {{
      {QStringLiteral("Junk & caches"), count(result.junkItems), result.junkBytes(), "trash", PaletteColor::emerald},
      {QStringLiteral("Browser caches"), count(browser), app::totalBytes(browser), "globe", PaletteColor::sapphire},
      {QStringLiteral("Mail attachments"), count(result.mailItems), result.mailBytes(), "envelope",
       PaletteColor::amethyst},
      {QStringLiteral("Old Downloads"), count(result.downloadItems), result.downloadBytes(), "arrow.down.circle",
       PaletteColor::amber},
      {QStringLiteral("Large files"), result.largeFileCount, result.largeFileBytes, "doc.badge.gearshape",
       PaletteColor::slate, false},
  }};
}

QString tileDetail(const SummaryTile& tile) {
  if (!tile.cleanable) return QStringLiteral("%1 files \u00b7 review in Large File Finder").arg(tile.count);
  return QStringLiteral("%1 items \u00b7 %2").arg(tile.count).arg(bytes(tile.bytes));
}

QString malwareText(std::size_t findings) {
  if (findings == 0) return QStringLiteral("No suspicious launch items found");
  return QStringLiteral("%1 suspicious launch item(s) \u2014 review in Malware Scan").arg(findings);
}

QString scanFooter(const app::SmartScanResult& result, const QLocale& locale) {
  return QStringLiteral("Scanned %1 \u00b7 %2 startup item(s)")
      .arg(app::shortTimeText(result.scannedAt, locale))
      .arg(result.launchItemCount);
}

QString cleanConfirmationText(std::size_t count, std::int64_t total) {
  return QStringLiteral("This moves %1 items (%2) to the Trash. You can restore them until you empty the Trash.")
      .arg(count)
      .arg(bytes(total));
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
  if (snapshot.batteryFraction) {
    cards.push_back({QStringLiteral("Battery"), app::percentText(*snapshot.batteryFraction),
                     snapshot.isCharging ? std::optional(QStringLiteral("Charging")) : std::nullopt, "battery.100",
                     PaletteColor::emerald});
  }
  cards.push_back({QStringLiteral("Junk Files Found"), bytes(std::max(snapshot.junkFilesBytes, menuBarJunkBytes)),
                   systemWideCleaning ? QStringLiteral("Home + system caches") : QStringLiteral("Home folder only"),
                   "trash", PaletteColor::garnet});
  return cards;
}

}  // namespace morvantide::ui::cleaning_texts
