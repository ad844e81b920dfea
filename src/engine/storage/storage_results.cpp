/*
 * Builds the scanner's result values, each constructor drawing a fresh random id. name() turns a
 * kind into its fixed label, or into the last path component, and wastedBytes() adds up the sizes
 * of every file after the first.
 */
#include "engine/storage/storage_results.h"

#include <utility>

#include "core/saturating_sum.h"
#include "platform/paths.h"

namespace morvantide::engine {

FolderSize::FolderSize(std::filesystem::path url, std::int64_t sizeBytes, HomeEntryKind kind)
    : id(Uuid::random()), url(std::move(url)), sizeBytes(sizeBytes), kind(kind) {}

std::string FolderSize::name() const {
  switch (kind) {
    case HomeEntryKind::trash:
      return "Trash";
    case HomeEntryKind::ours:
      return "Morvantide";
    case HomeEntryKind::otherHiddenFiles:
      return "Other hidden files";
    case HomeEntryKind::visible:
    case HomeEntryKind::hidden:
      break;
  }
  // Visible and hidden entries reach this line, as does any kind the switch does not return for.
  return platform::lastComponent(url);
}

LargeFile::LargeFile(std::string url, std::int64_t sizeBytes)
    : id(Uuid::random()), sizeBytes(sizeBytes), url_(std::move(url)) {}

std::string LargeFile::name() const { return platform::lastComponent(url()); }

DuplicateGroup::DuplicateGroup(std::vector<LargeFile> files, std::optional<Sha256::Digest> digest)
    : id(Uuid::random()), files(std::move(files)), digest(digest) {}

std::int64_t DuplicateGroup::wastedBytes() const {
  std::int64_t wasted = 0;
  // Starting at index 1 leaves out the first copy, which is the one kept: three 10-byte files give
  // 20, and a group of zero or one file gives 0.
  for (std::size_t i = 1; i < files.size(); ++i) wasted = saturatingAdd(wasted, files[i].sizeBytes);
  return wasted;
}

}  // namespace morvantide::engine
