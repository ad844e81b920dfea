#include "engine/storage/duplicate_search.h"

#include <algorithm>
#include <map>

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

DuplicateGroup groupOf(const LengthClass& lengthClass, const std::vector<std::size_t>& members,
                       const Sha256::Digest& digest) {
  std::vector<LargeFile> files;
  files.reserve(members.size());
  // As text, as ContentWalk::shownEntry makes it: the walk names a file by its content folder's
  // path and the names below it.
  const auto sighted = [&](std::size_t i) { return i < lengthClass.sightings.size() && lengthClass.roots; };
  const auto rootOf = [&](std::size_t i) -> const ContentWalk::ContentRoot& {
    return (*lengthClass.roots)[lengthClass.sightings[i].root];
  };
  // A search keeps thousands of small groups: each list takes the room its texts need, no more.
  std::size_t baseBytes = 0;
  std::size_t relativeBytes = 0;
  for (std::size_t i : members) {
    if (!sighted(i)) continue;
    baseBytes += rootOf(i).location.native().size();
    relativeBytes += lengthClass.files[i].size() - rootOf(i).path.native().size() - 1;
  }
  ShownEntryList shown;
  shown.reserve(members.size(), baseBytes, relativeBytes);
  for (std::size_t i : members) {
    files.emplace_back(lengthClass.files.path(i), lengthClass.length);
    if (!sighted(i)) continue;
    const auto& root = rootOf(i);
    shown.push_back(root.location.native(), lengthClass.files[i].substr(root.path.native().size() + 1),
                    lengthClass.sightings[i].identity);
  }
  DuplicateGroup group(std::move(files), digest);
  if (shown.size() == group.files.size()) group.shown = std::move(shown);
  return group;
}

void addGroupsByDigest(const LengthClass& lengthClass, const std::vector<std::optional<Sha256::Digest>>& digests,
                       std::size_t count, std::vector<DuplicateGroup>& groups) {
  std::vector<std::vector<std::size_t>> byDigest;
  std::map<Sha256::Digest, std::size_t> digestIndex;
  for (std::size_t i = 0; i < count; ++i) {
    if (!digests[i]) continue;
    const auto [slot, isNew] = digestIndex.emplace(*digests[i], byDigest.size());
    if (isNew) byDigest.emplace_back();
    byDigest[slot->second].push_back(i);
  }
  for (const auto& members : byDigest) {
    if (members.size() >= 2) groups.push_back(groupOf(lengthClass, members, *digests[members.front()]));
  }
}

std::int64_t totalCandidates(const std::vector<LengthClass>& classes) {
  std::int64_t total = 0;
  for (const auto& lengthClass : classes) total += static_cast<std::int64_t>(lengthClass.files.size());
  return total;
}

void sortByWastedBytes(std::vector<DuplicateGroup>& groups) {
  std::stable_sort(groups.begin(), groups.end(), [](const DuplicateGroup& a, const DuplicateGroup& b) {
    return a.wastedBytes() > b.wastedBytes();
  });
}

}  // namespace morvantide::engine::duplicate_search
