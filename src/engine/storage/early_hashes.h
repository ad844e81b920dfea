#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/sha256.h"
#include "engine/storage/duplicate_search.h"
#include "platform/file_system.h"

namespace morvantide::engine {

// Digests of very large files made in the background while the duplicate search's sizing phase
// walks on (see ParallelDuplicateHasher::fileListed), on up to duplicate_search::earlyThreads
// threads. Files of one length are read side by side: the first is hashed, and each other that
// is equal to it byte for byte takes its digest, so a pair of copies costs one SHA-256; a file
// that differs, or that is heard of once its length's reading has begun, is hashed on its own.
class EarlyHashes {
 public:
  explicit EarlyHashes(const platform::FileSystem& fs);
  ~EarlyHashes();
  EarlyHashes(const EarlyHashes&) = delete;
  EarlyHashes& operator=(const EarlyHashes&) = delete;

  // Reads a file from the moment a second file of its length is heard of.
  void fileListed(const std::filesystem::path& path, std::int64_t length);

  // The digest of a submitted file once it is made, with the file as it was opened for it (none
  // inside when it could not be read); none at all when the file was never submitted or its
  // digest was abandoned by stop().
  std::optional<std::optional<duplicate_search::HashedFile>> waitFor(std::string_view path);

  // Abandons every digest not yet made and wakes whoever waits for one, without waiting for
  // anything itself: a thread that is reading ends after its current read. Files heard of later
  // are not hashed. Safe from a stop callback on any thread.
  void abandon();
  // abandon(), then returns once no thread reads any more (joins them): only for the operation
  // that owns the hashes, never from a stop callback.
  void stop();

 private:
  struct Outcome {
    bool done = false;
    std::optional<duplicate_search::HashedFile> digest;
  };
  // Files read together, the first hashed; more join it until a thread takes it up.
  struct Batch {
    std::vector<std::filesystem::path> files;
    bool started = false;
  };
  struct Length {
    std::filesystem::path first;    // the first file heard of, until a second one comes
    std::shared_ptr<Batch> batch;   // the batch of this length, once there is one
  };
  // What a thread read: a digest for each file it settled, and the files left to hash alone.
  struct Reading {
    std::vector<std::pair<std::filesystem::path, std::optional<duplicate_search::HashedFile>>> settled;
    std::vector<std::filesystem::path> alone;
  };

  void submitLocked(std::shared_ptr<Batch> batch);
  void run();
  Reading read(const Batch& batch, Sha256& hasher, std::span<std::byte> buffer, std::span<std::byte> comparison);

  const platform::FileSystem& fs_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::map<std::int64_t, Length> lengths_;
  std::map<std::string, Outcome, std::less<>> results_;
  std::deque<std::shared_ptr<Batch>> queue_;
  bool stopping_ = false;
  std::stop_source stop_;
  std::vector<std::jthread> threads_;
};

}  // namespace morvantide::engine
