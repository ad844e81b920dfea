#include "engine/storage/duplicate_finder.h"

#include <openssl/evp.h>

#include <algorithm>
#include <map>
#include <memory>
#include <utility>

#include "engine/storage/content_walk.h"
#include "engine/storage/parallel_duplicate_hasher.h"

namespace morvantide::engine {
namespace {

using Phase = DuplicateScanProgress::Phase;

struct DigestContextDeleter {
  void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

void report(const DuplicateProgressHandler& onProgress, Phase phase, std::int64_t processed, std::int64_t total) {
  if (onProgress) onProgress(DuplicateScanProgress{phase, processed, total});
}

}  // namespace

DuplicateFinder::DuplicateFinder(const platform::FileSystem& fs, std::filesystem::path home, ScanStrategy strategy)
    : fs_(fs), home_(std::move(home)), strategy_(strategy) {}

std::string DuplicateFinder::hexDigest(const unsigned char* digest, unsigned int length) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  text.reserve(length * 2);
  for (unsigned int i = 0; i < length; ++i) {
    text += kHex[digest[i] >> 4];
    text += kHex[digest[i] & 0x0f];
  }
  return text;
}

std::optional<std::vector<DuplicateFinder::LengthClass>> DuplicateFinder::sizeCandidates(
    const DuplicateProgressHandler& onProgress, std::stop_token stop,
    const ContentWalk::LargeFileListedHandler& early) const {
  // Every candidate in walk order, as text, with its length.
  CompactPathList candidates;
  std::vector<std::int64_t> lengths;
  ContentWalk::forEachContentFile(
      fs_, home_,
      [&](const std::filesystem::path& path, const platform::FileStatus& status) {
        if (status.size < 1) return;  // empty files are never copies worth listing
        candidates.push_back(path);
        lengths.push_back(status.size);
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
    auto& lengthClass = classes.emplace_back(LengthClass{length, {}});
    lengthClass.files.reserve(end - begin, textBytes);
    for (std::size_t k = begin; k < end; ++k) lengthClass.files.push_back(candidates[order[k]]);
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
  std::vector<DuplicateGroup> groups;
  std::int64_t hashed = 0;
  for (auto& lengthClass : classes) {
    if (stop.stop_requested() || static_cast<std::int64_t>(groups.size()) >= maxGroups) break;
    std::vector<std::optional<std::string>> digests(lengthClass.files.size());
    for (std::size_t i = 0; i < lengthClass.files.size(); ++i) {
      if (++hashed % hashingReportInterval == 0) report(onProgress, Phase::hashing, hashed, total);
      digests[i] = sha256(fs_, lengthClass.files.path(i), buffer, stop);
    }
    addGroupsByDigest(lengthClass, digests, digests.size(), groups);
    lengthClass.files = {};
  }
  return groups;
}

std::int64_t DuplicateFinder::totalCandidates(const std::vector<LengthClass>& classes) {
  std::int64_t total = 0;
  for (const auto& lengthClass : classes) total += static_cast<std::int64_t>(lengthClass.files.size());
  return total;
}

std::vector<DuplicateGroup> DuplicateFinder::findDuplicates(std::int64_t maxGroups,
                                                            const DuplicateProgressHandler& onProgress,
                                                            std::stop_token stop) const {
  if (strategy_ == ScanStrategy::parallel) {
    // The hasher starts on very large files as soon as the listing finds them, while the walk
    // is still sizing the others.
    ParallelDuplicateHasher hasher(fs_);
    const ContentWalk::LargeFileListedHandler early{
        ParallelDuplicateHasher::hashEachFromLength,
        [&hasher](const std::filesystem::path& path, std::int64_t length) { hasher.fileListed(path, length); }};
    auto classes = sizeCandidates(onProgress, stop, early);
    if (!classes) return {};
    auto groups = hasher.hashClasses(std::move(*classes), maxGroups, onProgress, stop);
    sortByWastedBytes(groups);
    return groups;
  }
  auto classes = sizeCandidates(onProgress, stop);
  if (!classes) return {};  // nothing the sizing phase saw is reported after a cancellation
  auto groups = hashClasses(std::move(*classes), maxGroups, onProgress, stop);
  sortByWastedBytes(groups);
  return groups;
}

std::optional<std::string> DuplicateFinder::sha256(const platform::FileSystem& fs, const std::filesystem::path& path,
                                                   std::span<std::byte> buffer, std::stop_token stop) {
  auto file = fs.openRegularFile(path);
  if (!file) return std::nullopt;
  std::unique_ptr<EVP_MD_CTX, DigestContextDeleter> context(EVP_MD_CTX_new());
  if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1) return std::nullopt;
  for (;;) {
    auto read = file->read(buffer);
    if (!read) return std::nullopt;  // a read error mid-file: no digest rather than a wrong one
    if (*read == 0) break;
    if (EVP_DigestUpdate(context.get(), buffer.data(), *read) != 1) return std::nullopt;
    if (stop.stop_requested()) return std::nullopt;
  }
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_DigestFinal_ex(context.get(), digest, &length) != 1) return std::nullopt;
  return hexDigest(digest, length);
}

DuplicateGroup DuplicateFinder::groupOf(const LengthClass& lengthClass, const std::vector<std::size_t>& members) {
  std::vector<LargeFile> files;
  files.reserve(members.size());
  for (std::size_t i : members) files.emplace_back(lengthClass.files.path(i), lengthClass.length);
  return DuplicateGroup(std::move(files));
}

void DuplicateFinder::sortByWastedBytes(std::vector<DuplicateGroup>& groups) {
  std::stable_sort(groups.begin(), groups.end(), [](const DuplicateGroup& a, const DuplicateGroup& b) {
    return a.wastedBytes() > b.wastedBytes();
  });
}

}  // namespace morvantide::engine
