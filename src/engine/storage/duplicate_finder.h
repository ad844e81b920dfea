#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <vector>

#include "engine/storage/content_walk.h"
#include "engine/storage/duplicate_search.h"
#include "engine/storage/scan_strategy.h"
#include "engine/storage/storage_results.h"
#include "platform/file_system.h"

namespace morvantide::engine {

// Finds sets of files in the content folders whose contents are the same: the sizing phase
// groups every non-empty regular file by its exact length, the hashing phase splits each length
// shared by two or more files by SHA-256 digest. Equal length and equal digest count as equal
// content. This is the straightforward search, one file at a time; it is the reference that any
// faster search must match result for result and report for report.
class DuplicateFinder {
 public:
  using LengthClass = duplicate_search::LengthClass;

  // The read buffer of the one-thread hashing phase.
  static constexpr std::size_t chunkSize = 4 * 1024 * 1024;

  // With `ScanStrategy::parallel` the content walk and the hashing run on several threads
  // (ParallelDuplicateHasher); results and reports are the same.
  DuplicateFinder(const platform::FileSystem& fs, ContentWalk::ContentFolders content,
                  ScanStrategy strategy = ScanStrategy::serial);

  // The whole search. Groups are sorted by wasted bytes, largest first, stably; within one
  // length class they are made in the walk order of their first files, and classes are taken up
  // longest first. `maxGroups` is checked before each class, so the class that reaches it adds
  // all of its groups. Cancelled while sizing: no groups; while hashing: the groups found so far.
  std::vector<DuplicateGroup> findDuplicates(std::int64_t maxGroups, const DuplicateProgressHandler& onProgress,
                                             std::stop_token stop = {}) const;
  // The same search, saying as well whether it stopped at `maxGroups` with lengths left to look
  // at; a cancelled search never says so.
  DuplicateGroups search(std::int64_t maxGroups, const DuplicateProgressHandler& onProgress,
                         std::stop_token stop = {}) const;

  // The sizing phase: walks the content roots in order and returns the lengths shared by two or
  // more candidates, longest first; none when cancelled. A candidate is a non-empty regular file
  // (never a link, FIFO or device) inside the home folder; a file already met under another name (a hard
  // link: same device and inode, or a second content folder that leads to the same place; see
  // ContentWalk::contentRoots) is not a candidate again. Reports (sizing, n, 0) after every
  // `sizingReportInterval`th candidate. `early` is passed on to the content walk (see
  // ContentWalk::forEachContentFile).
  std::optional<std::vector<LengthClass>> sizeCandidates(const DuplicateProgressHandler& onProgress,
                                                         std::stop_token stop,
                                                         const ContentWalk::LargeFileListedHandler& early = {}) const;

  // The hashing phase over the classes of sizeCandidates, in their order. Each file taken up
  // counts; every `hashingReportInterval`th is reported (hashing, n, total) before it is hashed.
  // A file that cannot be opened or read is left out of its class. Groups come unsorted, in the
  // order in which they were made. Each class is let go of once its groups are made.
  std::vector<DuplicateGroup> hashClasses(std::vector<LengthClass> classes, std::int64_t maxGroups,
                                          const DuplicateProgressHandler& onProgress, std::stop_token stop) const;

  // The SHA-256 digest of a regular file as 64 lowercase hex characters, read in chunks of
  // `buffer`'s size; none when the file cannot be opened as a regular file, a read fails, or
  // `stop` is requested after a chunk.
  static std::optional<std::string> sha256(const platform::FileSystem& fs, const std::filesystem::path& path,
                                           std::span<std::byte> buffer, std::stop_token stop = {});

 private:
  const platform::FileSystem& fs_;
  ContentWalk::ContentFolders content_;
  ScanStrategy strategy_;
};

}  // namespace morvantide::engine
