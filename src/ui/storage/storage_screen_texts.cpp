/*
 * Builds the storage screens' texts from engine data: duplicate search progress, duplicate groups
 * and moves, Trash aging and origins, shredding results, and measured home entries. The functions
 * keep no state and depend on no call order. Two local helpers route byte sizes through
 * formatByteCount and singular or plural counts through app::countText, so these read alike across
 * the texts that use them. Other numbers, such as copies and done counts, are inserted raw with
 * QString::arg.
 */
#include "ui/storage/storage_screen_texts.h"

#include "app/kit/platform_terms.h"
#include "app/kit/text_formats.h"
#include "core/byte_count_format.h"
#include "engine/storage/storage_scanner.h"
#include "platform/paths.h"

namespace morvantide::ui::storage_texts {
namespace {

// Byte sizes in these texts pass through this helper, so they share formatByteCount's units.
QString bytes(std::int64_t count) { return app::toQString(formatByteCount(count)); }

// Widens the size_t count to the std::int64_t that app::countText takes. The caller supplies both
// noun forms.
QString count(std::size_t number, std::string_view singular, std::string_view plural) {
  return app::countText(static_cast<std::int64_t>(number), singular, plural);
}

}  // namespace

QString fixed(std::string_view text) { return app::toQString(app::adaptToPlatform(text)); }

// Only the sizing phase shows the running file count alone; any other phase is reported as
// hashing, counted against totalCandidates.
QString progressLabel(const engine::DuplicateScanProgress& progress) {
  if (progress.phase == engine::DuplicateScanProgress::Phase::sizing) {
    return QStringLiteral("Phase 1: sizing files (%1 scanned)…").arg(progress.filesProcessed);
  }
  return QStringLiteral("Phase 2: hashing %1 of %2 candidates…")
      .arg(progress.filesProcessed)
      .arg(progress.totalCandidates);
}

double progressFraction(const engine::DuplicateScanProgress& progress) {
  // Candidates are not known yet while sizing, so a zero total yields 0 rather than a division by
  // zero. With 11 of 40 hashed, the result is 0.275.
  if (progress.totalCandidates < 1) return 0;
  return static_cast<double>(progress.filesProcessed) / static_cast<double>(progress.totalCandidates);
}

QString groupHeader(std::size_t copies, std::int64_t wastedBytes) {
  return QStringLiteral("%1 copies — %2 wasted").arg(copies).arg(bytes(wastedBytes));
}

QString wastedSummary(std::int64_t totalWasted, std::size_t groupCount) {
  return QStringLiteral("%1 wasted across %2").arg(bytes(totalWasted), count(groupCount, "group", "groups"));
}

QString moveButtonLabel(std::size_t selectedCount) {
  // With nothing selected the button is disabled and names no count.
  if (selectedCount == 0) return QStringLiteral("Move Duplicates to Trash");
  return QStringLiteral("Move %1 to Trash").arg(count(selectedCount, "Duplicate", "Duplicates"));
}

QString moveConfirmationTitle(std::size_t selectedCount) {
  return QStringLiteral("Move %1 to Trash?").arg(count(selectedCount, "Duplicate", "Duplicates"));
}

QString moveProgressLabel(std::size_t done, std::size_t total) {
  return QStringLiteral("Moving %1 of %2 to the Trash…").arg(done).arg(count(total, "duplicate", "duplicates"));
}

// Only fates that leave a copy in place get a note. The leftover fates return an empty string,
// which the caller can take as no note.
QString stayedNote(const engine::CopyOutcome& outcome) {
  switch (outcome.fate) {
    case engine::CopyFate::keptCopyMissing:
      return QStringLiteral("Not moved: the kept copy is no longer in place");
    case engine::CopyFate::keptCopyIsCopy:
      return QStringLiteral("Not moved: the kept copy is this same file");
    case engine::CopyFate::keptCopyChanged:
      return QStringLiteral("Not moved: the kept copy has changed since the scan");
    case engine::CopyFate::changed:
      return QStringLiteral("Not moved: changed since the scan");
    case engine::CopyFate::failed: {
      // A reason is shown only when the outcome carries one and reasonText has words for it;
      // otherwise the shorter sentence is used.
      const auto why = outcome.why ? engine::reasonText(*outcome.why) : std::nullopt;
      return why ? QStringLiteral("Could not be moved to the Trash: %1").arg(app::toQString(*why))
                 : QStringLiteral("Could not be moved to the Trash");
    }
    case engine::CopyFate::moved:
    case engine::CopyFate::notReached:
      break;
  }
  return {};
}

QString agingBannerText(const engine::TrashBrowser::AgingSummary& summary) {
  return QStringLiteral(
             "%1 across %2 has been sitting here for 30+ days, ready to reclaim whenever you empty the Trash.")
      .arg(bytes(summary.totalBytes), app::countText(summary.count, "item", "items"));
}

QString trashedFromText(const std::filesystem::path& folder, const std::filesystem::path& home) {
  // The home folder itself becomes a bare "~". Home/Documents becomes "~/Documents" through the
  // relative path below. A folder outside home keeps its full path.
  if (folder == home) return QStringLiteral("~");
  if (platform::isStrictlyInside(folder, home)) {
    return QStringLiteral("~/") + app::toQString(folder.lexically_relative(home).string());
  }
  return app::toQString(folder.string());
}

QString shredConfirmationTitle(std::size_t fileCount) {
  return QStringLiteral("Permanently shred %1?").arg(count(fileCount, "file", "files"));
}

QString shredResult(std::size_t fileCount, std::size_t failedCount) {
  // The first number is the files that did shred. With 3 files and 1 failure, it reads 2 of the
  // count text for 3.
  return QStringLiteral("Shredded %1 of %2.").arg(fileCount - failedCount).arg(count(fileCount, "file", "files"));
}

QString folderPlaceText(const engine::FolderSize& folder) {
  const QString path = app::toQString(folder.url.string());
  switch (folder.kind) {
    case engine::HomeEntryKind::hidden:
      return QStringLiteral("%1 (hidden)").arg(path);
    // This entry lumps together small hidden files. The threshold is shown using the scanner's own
    // constant, so the text stays in step with the scan.
    case engine::HomeEntryKind::otherHiddenFiles:
      return QStringLiteral("Hidden files of %1 smaller than %2 each")
          .arg(path, bytes(engine::StorageScanner::smallHiddenFileBytes));
    case engine::HomeEntryKind::ours:
      return QStringLiteral("Morvantide's own data, settings and cache, in %1 and beside it").arg(path);
    // Visible folders and the Trash need no note, so they fall through to the bare path.
    case engine::HomeEntryKind::visible:
    case engine::HomeEntryKind::trash:
      break;
  }
  return path;
}

// The three parts are joined with newlines, so the tooltip shows one item per line.
QString tileToolTip(const engine::FolderSize& folder) {
  return app::toQString(folder.name()) + QLatin1Char('\n') + bytes(folder.sizeBytes) + QLatin1Char('\n') +
         folderPlaceText(folder);
}

QString stoppedAtLimitNote(std::size_t groupCount) {
  return QStringLiteral("Showing the first %1 groups found; the search stopped there").arg(groupCount);
}

}  // namespace morvantide::ui::storage_texts
