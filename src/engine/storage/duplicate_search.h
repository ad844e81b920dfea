#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <stop_token>
#include <vector>

#include "core/sha256.h"
#include "engine/storage/compact_path_list.h"
#include "engine/storage/content_walk.h"
#include "engine/storage/storage_results.h"
#include "platform/file_system.h"

// What the stages of the duplicate search share: the reference search (DuplicateFinder), the
// parallel hashing and the hashes made while the walk goes on.
namespace morvantide::engine::duplicate_search {

// One length shared by two or more candidates: the files in walk order, with the content folder
// each was found below, as its position in `roots` (none for a class made otherwise: its groups'
// files carry no shown entry).
struct LengthClass {
  std::int64_t length = 0;
  CompactPathList files;
  std::vector<std::uint32_t> foundBelow;
  std::shared_ptr<const std::vector<ContentWalk::ContentRoot>> roots;

  bool operator==(const LengthClass&) const = default;
};

// What the hashing phase read of one file: the digest of its content, and the file as it was when
// it was opened for that read (its status then). A move takes that very file, unchanged since, or
// nothing: what the walk saw of it before does not count, and is not kept.
struct HashedFile {
  Sha256::Digest digest{};
  platform::EntryIdentity identity;

  // `digest` of what was read from `file`; none without a digest.
  static std::optional<HashedFile> of(const std::optional<Sha256::Digest>& digest, const platform::ReadableFile& file) {
    if (!digest) return std::nullopt;
    return HashedFile{*digest, platform::EntryIdentity::of(file.status())};
  }
  bool operator==(const HashedFile&) const = default;
};

// The sizing phase reports after every this many candidates, the hashing phase before every
// this many files taken up.
inline constexpr std::int64_t sizingReportInterval = 100;
inline constexpr std::int64_t hashingReportInterval = 10;

// The parallel hashing. Bytes read from the start of every file of a shared length, and from the
// end of a file of at least `tailFromLength` bytes, before a file is read in full.
inline constexpr std::size_t headBytes = 4096;
inline constexpr std::size_t tailBytes = 4096;
inline constexpr std::int64_t tailFromLength = 1 << 20;
// Files up to this length are read in full by the thread that split their class; the sets of
// longer ones are handed out one set per job.
inline constexpr std::int64_t inlineHashLength = 1 << 20;
// Files from this length on are hashed one per job rather than compared with one hashed copy,
// and in the background from the moment the walk lists a second file of their length.
inline constexpr std::int64_t hashEachFromLength = 16 << 20;
// The size of each read buffer of a hashing thread.
inline constexpr std::size_t readBufferBytes = 64 * 1024;
// Threads beyond this add little (reads from memory and disk share one bus), and each holds up
// to about 2 x 16 open files.
inline constexpr unsigned maxThreads = 16;
// Threads that hash very large files while the sizing phase still walks.
inline constexpr unsigned earlyThreads = 2;

// The SHA-256 of a whole file, read from its start in pieces of `buffer`'s size up to the first
// short read (a regular file's end); none when a read fails (no digest rather than a wrong one)
// or `stop` is requested after a piece.
std::optional<Sha256::Digest> digestOfFile(Sha256& hasher, platform::ReadableFile& file, std::span<std::byte> buffer,
                                           std::stop_token stop = {});

// The SHA-256 of the whole file, as digestOfFile reads it, with the file as it was opened.
std::optional<HashedFile> hashOfFile(Sha256& hasher, platform::ReadableFile& file, std::span<std::byte> buffer,
                                     std::stop_token stop = {});

// The group of the class's files at `members` (indices in walk order), as `hashed` read them.
DuplicateGroup groupOf(const LengthClass& lengthClass, const std::vector<std::size_t>& members,
                       const std::vector<std::optional<HashedFile>>& hashed);

// Adds to `groups` the groups of the class's first `count` files by equal digest (none: the file
// is in no group), in the walk order of each group's first file, as the search makes them.
void addGroupsByDigest(const LengthClass& lengthClass, const std::vector<std::optional<HashedFile>>& hashed,
                       std::size_t count, std::vector<DuplicateGroup>& groups);

// The number of files in all the classes: the total of the hashing reports.
std::int64_t totalCandidates(const std::vector<LengthClass>& classes);

// Largest wasted bytes first; equal values keep their order.
void sortByWastedBytes(std::vector<DuplicateGroup>& groups);

}  // namespace morvantide::engine::duplicate_search
