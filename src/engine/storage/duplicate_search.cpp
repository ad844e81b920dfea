#include "engine/storage/duplicate_search.h"

#include <algorithm>
#include <map>
#include <string>

namespace morvantide::engine::duplicate_search {

std::optional<Sha256::Digest> digestOfFile(Sha256& hasher, platform::ReadableFile& file, std::span<std::byte> buffer,
                                           std::stop_token stop) {
  hasher.begin();
  std::int64_t offset = 0;
  for (;;) {
    auto read = file.readAt(offset, buffer);
    if (!read) return std::nullopt;
    hasher.add(buffer.first(*read));
    offset += static_cast<std::int64_t>(*read);
    if (stop.stop_requested()) return std::nullopt;
    // A regular file reads short only at its end: no further read is needed to see it.
    if (*read < buffer.size()) break;
  }
  return hasher.end();
}

std::optional<HashedFile> hashOfFile(Sha256& hasher, platform::ReadableFile& file, std::span<std::byte> buffer,
                                     std::stop_token stop) {
  return HashedFile::of(digestOfFile(hasher, file, buffer, std::move(stop)), file);
}

DuplicateGroup groupOf(const LengthClass& lengthClass, const std::vector<std::size_t>& members,
                       const std::vector<std::optional<HashedFile>>& hashed) {
  std::vector<LargeFile> files;
  files.reserve(members.size());
  // As text, as ContentWalk::shownEntry makes it: the walk names a file by its content folder's
  // path (or its mount's there) and the names below it.
  const auto sighted = [&](std::size_t i) { return i < lengthClass.foundBelow.size() && lengthClass.roots; };
  const auto rootOf = [&](std::size_t i) -> const ContentWalk::ContentRoot& {
    return (*lengthClass.roots)[lengthClass.foundBelow[i]];
  };
  // A search keeps thousands of small groups: each list takes the room its texts need, no more.
  std::size_t relativeBytes = 0;
  for (std::size_t i : members) {
    if (sighted(i)) relativeBytes += lengthClass.files[i].size() - rootOf(i).path.native().size() - 1;
  }
  ShownEntryList shown;
  if (lengthClass.roots) shown.reserve(members.size(), relativeBytes);
  for (std::size_t i : members) {
    files.emplace_back(std::string(lengthClass.files[i]), lengthClass.length);
    if (!sighted(i)) continue;
    const auto& root = rootOf(i);
    shown.push_back(root.location.native(), lengthClass.files[i].substr(root.path.native().size() + 1),
                    hashed[i]->identity, root.mountRoot ? std::optional(root.mount) : std::nullopt);
  }
  DuplicateGroup group(std::move(files), hashed[members.front()]->digest);
  if (shown.size() == group.files.size()) group.shown = std::move(shown);
  return group;
}

void addGroupsByDigest(const LengthClass& lengthClass, const std::vector<std::optional<HashedFile>>& hashed,
                       std::size_t count, std::vector<DuplicateGroup>& groups) {
  std::vector<std::vector<std::size_t>> byDigest;
  std::map<Sha256::Digest, std::size_t> digestIndex;
  for (std::size_t i = 0; i < count; ++i) {
    if (!hashed[i]) continue;
    const auto [slot, isNew] = digestIndex.emplace(hashed[i]->digest, byDigest.size());
    if (isNew) byDigest.emplace_back();
    byDigest[slot->second].push_back(i);
  }
  for (const auto& members : byDigest) {
    if (members.size() >= 2) groups.push_back(groupOf(lengthClass, members, hashed));
  }
}

std::int64_t totalCandidates(const std::vector<LengthClass>& classes) {
  std::int64_t total = 0;
  for (const auto& lengthClass : classes) total += static_cast<std::int64_t>(lengthClass.files.size());
  return total;
}

void sortByWastedBytes(std::vector<DuplicateGroup>& groups) {
  // The positions are sorted, and the groups then moved along the cycles of the order: a stable
  // sort of the groups themselves would hold a second copy of them all while it merges.
  std::vector<std::int64_t> wasted(groups.size());
  std::vector<std::size_t> order(groups.size());
  for (std::size_t i = 0; i < groups.size(); ++i) {
    wasted[i] = groups[i].wastedBytes();
    order[i] = i;
  }
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return wasted[a] > wasted[b]; });
  std::vector<bool> placed(groups.size(), false);
  for (std::size_t start = 0; start < groups.size(); ++start) {
    if (placed[start]) continue;
    DuplicateGroup first = std::move(groups[start]);
    std::size_t at = start;
    for (;;) {
      placed[at] = true;
      if (order[at] == start) break;
      groups[at] = std::move(groups[order[at]]);
      at = order[at];
    }
    groups[at] = std::move(first);
  }
}

}  // namespace morvantide::engine::duplicate_search
