#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>

#include "engine/cleaning/trash_browser.h"
#include "engine/storage/duplicate_move.h"
#include "engine/storage/storage_results.h"

// The texts the storage screens build from their data.
namespace morvantide::ui::storage_texts {

// A fixed text of the screens, with what it names of another desktop named as it is here.
QString fixed(std::string_view text);

// The running duplicate search: "Phase 1: sizing files (200 scanned)…" or "Phase 2: hashing 11
// of 40 candidates…".
QString progressLabel(const engine::DuplicateScanProgress& progress);
// How far the search's bar stands: the hashed share of the candidates; 0 before there are any.
double progressFraction(const engine::DuplicateScanProgress& progress);
// "3 copies — 4 MB wasted"
QString groupHeader(std::size_t copies, std::int64_t wastedBytes);
// "12 MB wasted across 4 groups"
QString wastedSummary(std::int64_t totalWasted, std::size_t groupCount);
// "Move 3 Duplicates to Trash"
QString moveButtonLabel(std::size_t selectedCount);
// "Move 1500 Duplicates to Trash?": what a large move asks first.
QString moveConfirmationTitle(std::size_t selectedCount);
// "Moving 200 of 1500 duplicates to the Trash…"
QString moveProgressLabel(std::size_t done, std::size_t total);
// Why a copy a move was asked to take is still listed, shown on its row: for a move that failed,
// why in words where that is known ("Could not be moved to the Trash: the disk is full").
QString stayedNote(const engine::CopyOutcome& outcome);

// "1.2 GB across 3 item(s) has been sitting here for 30+ days, ready to reclaim whenever you
// empty the Trash."
QString agingBannerText(const engine::TrashBrowser::AgingSummary& summary);

// The folder a Trash entry came from, with the home folder written "~": "~/Documents".
QString trashedFromText(const std::filesystem::path& folder, const std::filesystem::path& home);

// "Permanently shred 2 file(s)?"
QString shredConfirmationTitle(std::size_t fileCount);
// "Shredded 2 of 3 file(s)."
QString shredResult(std::size_t fileCount, std::size_t failedCount);

// Where a measured entry of the home folder lies, as its list row's tooltip says it: its path,
// marked "(hidden)" for a hidden one, or what the analyzer's own places hold.
QString folderPlaceText(const engine::FolderSize& folder);
// A Space Map tile's tooltip: the entry's name, its size, and where it lies, one a line.
QString tileToolTip(const engine::FolderSize& folder);

// "Showing the first 100 groups found; the search stopped there"
QString stoppedAtLimitNote(std::size_t groupCount);

}  // namespace morvantide::ui::storage_texts
