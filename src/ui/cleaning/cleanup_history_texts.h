#pragma once

#include <QByteArray>
#include <QLocale>
#include <QString>

#include <ctime>
#include <span>
#include <string_view>

#include "core/result.h"
#include "engine/cleaning/cleanup_history_entry.h"
#include "engine/common/clean_category.h"

namespace morvantide::ui {

// How the History screen marks an entry's source: the symbol and its tint of the feature that
// recorded it. Labels match exactly, letter case included; every other label (the smart scan's,
// the tray's quick clean) takes the clock in slate.
struct HistorySource {
  std::string_view label;
  std::string_view symbol;
  engine::PaletteColor tint;
};

// The source of `label`.
HistorySource historySource(std::string_view label);

// The right-hand text of an entry's row: "3 item(s) — 1.5 MB", and what it could not move, with
// why where that is known: "0 items — 0 bytes · 2 items could not be moved to Trash: the disk is
// full".
QString historySummaryText(const engine::CleanupHistoryEntry& entry);

// Why the history is not all kept, as the History screen says it: "The history could not be
// saved: the disk is full." for ENOSPC or EDQUOT, the system's words for any other error.
QString historyNotSavedText(const Error& error);

// The export of `entries` as UTF-8 tab-separated text: the header line "Date\tSource\tItems\t
// Bytes\tNames", then one line per entry in the given order (its date as the list shows it, the
// source, "N items", "B bytes" and the names joined with ", "). Lines are joined by a line feed,
// with none after the last. Tabs, carriage returns and line feeds inside a source or a name are
// written as spaces, so that one entry is one line of five fields; a byte that is no UTF-8 (a file
// name from an old Latin-1 archive) is written as "\xHH", as the list shows it.
QByteArray historyExportText(std::span<const engine::CleanupHistoryEntry> entries, const QLocale& locale = QLocale());

// The file name the export proposes for the local date `today`: "Morvantide-History-2026-12-12.tsv".
// The date is numeric and ISO-ordered in every locale, since a locale's own short date may hold
// "/", which no file name can.
QString historyExportFileName(const std::tm& today);

}  // namespace morvantide::ui
