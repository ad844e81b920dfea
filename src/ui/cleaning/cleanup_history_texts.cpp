/*
 * Builds the History screen's texts: each entry's source mark, its summary line, the note shown
 * when the history could not be saved, and the tab-separated export with its proposed file name.
 * historySource looks labels up in a fixed table. historySummaryText reuses the cleaning screens'
 * not-moved wording, so both screens phrase failures alike.
 */
#include "ui/cleaning/cleanup_history_texts.h"

#include <QStringList>

#include <array>
#include <vector>

#include "app/kit/text_formats.h"
#include "app/user_writes.h"
#include "core/byte_count_format.h"
#include "ui/cleaning/cleaning_screen_texts.h"

namespace morvantide::ui {
namespace {

using engine::PaletteColor;

// Searched front to back by historySource, so a label listed twice would only ever match its first
// entry.
constexpr std::array<HistorySource, 5> kSources{{
    {"Smart Clean", "wand.and.stars", PaletteColor::gold},
    {"Deep Clean", "bolt.shield", PaletteColor::emerald},
    {"App Uninstaller", "trash.square", PaletteColor::sapphire},
    {"Large File Finder", "doc.badge.gearshape", PaletteColor::emerald},
    {"Duplicate Finder", "doc.on.doc", PaletteColor::emerald},
}};
constexpr HistorySource kOtherSource{"", "clock.arrow.circlepath", PaletteColor::slate};

// A field of the export on one line.
QString oneLine(std::string_view text) {
  QString field = app::toQString(text);
  for (QChar& c : field) {
    // Tab separates fields and line feed separates entries, so either one left inside a field
    // would break the layout of the export.
    if (c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n')) c = QLatin1Char(' ');
  }
  return field;
}

}  // namespace

HistorySource historySource(std::string_view label) {
  for (const auto& source : kSources) {
    if (source.label == label) return source;
  }
  // An unknown label keeps its own text, so the returned label views the caller's string and is
  // valid only while that string lives. Only the symbol and tint come from kOtherSource.
  return {label, kOtherSource.symbol, kOtherSource.tint};
}

QString historySummaryText(const engine::CleanupHistoryEntry& entry) {
  QStringList parts{QStringLiteral("%1 \u2014 %2")
                        .arg(app::countText(static_cast<std::int64_t>(entry.itemNames.size()), "item", "items"),
                             QString::fromStdString(formatByteCount(entry.totalBytes)))};
  std::vector<engine::MoveFailureReason> reasons;
  for (const auto& failure : entry.failures) reasons.push_back(failure.reason);
  // Every failure counts as not moved, so failures whose reason has no words still appear in the
  // plain remainder line.
  parts.append(cleaning_texts::notMovedTexts(entry.failures.size(), reasons));
  return parts.join(QStringLiteral(" \u00b7 "));
}

QString historyNotSavedText(const Error& error) {
  // A full disk in the words a move that failed for it is told in.
  const auto full = engine::reasonText(engine::failureReasonOf(error, {}));
  return QStringLiteral("The history could not be saved: %1.")
      .arg(full ? app::toQString(*full) : app::failureReason(error));
}

QByteArray historyExportText(std::span<const engine::CleanupHistoryEntry> entries, const QLocale& locale) {
  QStringList lines{QStringLiteral("Date\tSource\tItems\tBytes\tNames")};
  for (const auto& entry : entries) {
    QStringList names;
    for (const auto& name : entry.itemNames) names << oneLine(name);
    lines << QStringList{app::abbreviatedDateTimeText(entry.date, locale), oneLine(entry.source),
                         app::countText(static_cast<std::int64_t>(entry.itemNames.size()), "item", "items"),
                         QString::number(entry.totalBytes) + QStringLiteral(" bytes"),
                         names.join(QStringLiteral(", "))}
                 .join(QLatin1Char('\t'));
  }
  return lines.join(QLatin1Char('\n')).toUtf8();
}

QString historyExportFileName(const std::tm& today) {
  // tm_year counts from 1900 and tm_mon from zero. Each field is zero-padded, so tm_mon 0 and
  // tm_mday 7 give "-01-07".
  return QStringLiteral("Morvantide-History-%1-%2-%3.tsv")
      .arg(today.tm_year + 1900, 4, 10, QLatin1Char('0'))
      .arg(today.tm_mon + 1, 2, 10, QLatin1Char('0'))
      .arg(today.tm_mday, 2, 10, QLatin1Char('0'));
}

}  // namespace morvantide::ui
