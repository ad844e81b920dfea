#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/sha256.h"
#include "platform/file_system.h"

namespace morvantide::engine {

// Digests of very large files made in the background while the duplicate search's sizing phase
// walks on (see ParallelDuplicateHasher::fileListed), on up to duplicate_search::earlyThreads
// threads.
class EarlyHashes {
 public:
  explicit EarlyHashes(const platform::FileSystem& fs);
  ~EarlyHashes();
  EarlyHashes(const EarlyHashes&) = delete;
  EarlyHashes& operator=(const EarlyHashes&) = delete;

  // Hashes a file from the moment a second file of its length is heard of.
  void fileListed(const std::filesystem::path& path, std::int64_t length);

  // The digest of a submitted file once it is made (none inside when it could not be read);
  // none at all when the file was never submitted or its digest was abandoned by stop().
  std::optional<std::optional<Sha256::Digest>> waitFor(std::string_view path);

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
    std::optional<Sha256::Digest> digest;
  };

  void submitLocked(const std::filesystem::path& path);
  void run();

  const platform::FileSystem& fs_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::map<std::int64_t, std::filesystem::path> firstOfLength_;  // emptied once submitted
  std::map<std::string, Outcome, std::less<>> results_;
  std::deque<std::filesystem::path> queue_;
  bool stopping_ = false;
  std::stop_source stop_;
  std::vector<std::jthread> threads_;
};

}  // namespace morvantide::engine
