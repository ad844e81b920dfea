#include "engine/storage/duplicate_finder.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <utility>

#include "engine/storage/content_walk.h"
#include "engine/storage/parallel_duplicate_hasher.h"

namespace morvantide::engine {
namespace {

using Phase = DuplicateScanProgress::Phase;
using namespace duplicate_search;

void report(const DuplicateProgressHandler& onProgress, Phase phase, std::int64_t processed, std::int64_t total) {
  if (onProgress) onProgress(DuplicateScanProgress{phase, processed, total});
}

}  // namespace

DuplicateFinder::DuplicateFinder(const platform::FileSystem& fs, ContentWalk::ContentFolders content,
                                 ScanStrategy strategy)
    : fs_(fs), content_(std::move(content)), strategy_(strategy) {}

std::optional<std::vector<DuplicateFinder::LengthClass>> DuplicateFinder::sizeCandidates(
    const DuplicateProgressHandler& onProgress, std::stop_token stop,
    const ContentWalk::LargeFileListedHandler& early) const {
  // Every candidate in walk order, as text, with its length and the content folder it was found
  // below. The roots are few: each is kept once, as the walk meets it. What a file was is taken
  // when it is hashed, for the few that are: the search holds no status of every candidate.
  CompactPathList candidates;
  std::vector<std::int64_t> lengths;
  std::vector<std::uint32_t> foundBelow;
  auto roots = std::make_shared<std::vector<ContentWalk::ContentRoot>>();
  ContentWalk::forEachContentFile(
      fs_, content_,
      [&](const std::filesystem::path& path, const platform::FileStatus& status, const ContentWalk::ContentRoot& root) {
        if (status.size < 1) return;  // empty files are never copies worth listing
        if (roots->empty() || roots->back().path != root.path) roots->push_back(root);
        candidates.push_back(path);
        lengths.push_back(status.size);
        foundBelow.push_back(static_cast<std::uint32_t>(roots->size() - 1));
        if (static_cast<std::int64_t>(lengths.size()) % sizingReportInterval == 0) {
          report(onProgress, Phase::sizing, static_cast<std::int64_t>(lengths.size()), 0);
        }
      },
      stop, strategy_, early);
  if (stop.stop_requested()) return std::nullopt;

  // Longest first; files of one length stay in walk order.
  std::vector<std::uint32_t> order(lengths.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<std::uint32_t>(i);
  std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) { return lengths[a] > lengths[b]; });
  std::vector<LengthClass> classes;
  for (std::size_t begin = 0, end = 0; begin < order.size(); begin = end) {
    const std::int64_t length = lengths[order[begin]];
    std::size_t textBytes = 0;
    for (end = begin; end < order.size() && lengths[order[end]] == length; ++end) {
      textBytes += candidates[order[end]].size();
    }
    if (end - begin < 2) continue;
    auto& lengthClass = classes.emplace_back(LengthClass{length, {}, {}, roots});
    lengthClass.files.reserve(end - begin, textBytes);
    lengthClass.foundBelow.reserve(end - begin);
    for (std::size_t k = begin; k < end; ++k) {
      lengthClass.files.push_back(candidates[order[k]]);
      lengthClass.foundBelow.push_back(foundBelow[order[k]]);
    }
  }
  classes.shrink_to_fit();
  return classes;
}

std::vector<DuplicateGroup> DuplicateFinder::hashClasses(std::vector<LengthClass> classes,
                                                         std::int64_t maxGroups,
                                                         const DuplicateProgressHandler& onProgress,
                                                         std::stop_token stop) const {
  const std::int64_t total = totalCandidates(classes);
  std::vector<std::byte> buffer(chunkSize);
  Sha256 hasher;
  std::vector<DuplicateGroup> groups;
  std::int64_t hashed = 0;
  for (auto& lengthClass : classes) {
    if (stop.stop_requested() || static_cast<std::int64_t>(groups.size()) >= maxGroups) break;
    std::vector<std::optional<HashedFile>> digests(lengthClass.files.size());
    for (std::size_t i = 0; i < lengthClass.files.size(); ++i) {
      if (++hashed % hashingReportInterval == 0) report(onProgress, Phase::hashing, hashed, total);
      if (auto file = fs_.openRegularFile(lengthClass.files.path(i))) {
        digests[i] = hashOfFile(hasher, *file, buffer, stop);
      }
    }
    addGroupsByDigest(lengthClass, digests, digests.size(), groups);
    lengthClass.files = {};
    lengthClass.foundBelow = {};
  }
  return groups;
}

std::vector<DuplicateGroup> DuplicateFinder::findDuplicates(std::int64_t maxGroups,
                                                            const DuplicateProgressHandler& onProgress,
                                                            std::stop_token stop) const {
  return search(maxGroups, onProgress, std::move(stop)).groups;
}

DuplicateGroups DuplicateFinder::search(std::int64_t maxGroups, const DuplicateProgressHandler& onProgress,
                                        std::stop_token stop) const {
  std::optional<std::vector<LengthClass>> classes;
  std::optional<ParallelDuplicateHasher> hasher;
  if (strategy_ == ScanStrategy::parallel) {
    // The hasher starts on very large files as soon as the listing finds them, while the walk
    // is still sizing the others.
    hasher.emplace(fs_);
    const ContentWalk::LargeFileListedHandler early{
        hashEachFromLength,
        [&hasher](const std::filesystem::path& path, std::int64_t length) { hasher->fileListed(path, length); }};
    classes = sizeCandidates(onProgress, stop, early);
  } else {
    classes = sizeCandidates(onProgress, stop);
  }
  if (!classes) return {};  // nothing the sizing phase saw is reported after a cancellation
  // Classes come longest first, one per length, so the shortest is the last one taken up.
  const bool anyClass = !classes->empty();
  const std::int64_t shortest = anyClass ? classes->back().length : 0;
  DuplicateGroups found;
  found.groups = hasher ? hasher->hashClasses(std::move(*classes), maxGroups, onProgress, stop)
                        : hashClasses(std::move(*classes), maxGroups, onProgress, stop);
  if (!stop.stop_requested() && std::cmp_greater_equal(found.groups.size(), maxGroups)) {
    // Once the limit is reached no class is taken up, so the class that reached it is the one
    // of the shortest length among the groups; the search stopped early when a shorter one waits.
    std::int64_t lastTaken = std::numeric_limits<std::int64_t>::max();
    for (const auto& group : found.groups) lastTaken = std::min(lastTaken, group.files.front().sizeBytes);
    found.stoppedAtLimit = anyClass && shortest < lastTaken;
  }
  sortByWastedBytes(found.groups);
  return found;
}

std::optional<std::string> DuplicateFinder::sha256(const platform::FileSystem& fs, const std::filesystem::path& path,
                                                   std::span<std::byte> buffer, std::stop_token stop) {
  auto file = fs.openRegularFile(path);
  if (!file) return std::nullopt;
  Sha256 hasher;
  const auto digest = digestOfFile(hasher, *file, buffer, std::move(stop));
  if (!digest) return std::nullopt;
  return Sha256::hex(*digest);
}

}  // namespace morvantide::engine
