#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace morvantide::engine {

// Destroys the files the user picked: writes fresh random bytes over each file's whole length
// three times, each pass flushed to the storage device, then removes the file. It never goes
// through the Trash and keeps no log and no history. Only a regular file with a single name is
// shredded; a link (its target is never touched), a folder, a FIFO or device, a file with
// other hard links and one that a bind mount shows from another place are refused.
// It follows no link at all: a path is taken as it really lies (the screen resolves the links in
// a chosen path once, when it is chosen), and one that leads through a link is refused. The file
// is looked at, opened and removed by name in its folder as it was opened, so a folder of the path
// swapped meanwhile leads nowhere else, and a name given to another file is not removed.
class FileShredder {
 public:
  // Fills the buffer with cryptographically secure random bytes; false when it cannot.
  using RandomSource = std::function<bool(std::span<std::byte> buffer)>;

  static constexpr int passes = 3;
  // The most a pass holds in memory and writes at once.
  static constexpr std::size_t defaultChunkBytes = std::size_t{4} << 20;

  // `random` absent: the system's secure random generator (OpenSSL's RAND_bytes).
  explicit FileShredder(const platform::FileSystem& fs, RandomSource random = {},
                        std::size_t chunkBytes = defaultChunkBytes);

  // Shreds the files (standard absolute paths) one after another and returns those that were not
  // shredded, in input order; an empty answer means every file was overwritten (where it had
  // content) and removed.
  // A failure at any step (a refused item, a failed open, write, flush or removal) goes on with
  // the next file and leaves the failed one where it is, possibly overwritten in part. Runs to
  // the end of the list: there is no cancellation.
  std::vector<std::filesystem::path> shred(const std::vector<std::filesystem::path>& urls) const;

  // The system's secure random generator as a RandomSource.
  static bool systemRandomBytes(std::span<std::byte> buffer);

 private:
  bool overwriteThenDelete(const std::filesystem::path& url) const;
  bool overwrite(const platform::FolderHandle& folder, const std::string& name,
                 const platform::FileStatus& looked) const;

  const platform::FileSystem& fs_;
  RandomSource random_;
  std::size_t chunkBytes_;
};

}  // namespace morvantide::engine
