#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <limits>
#include <mutex>
#include <optional>
#include <queue>
#include <stop_token>
#include <tuple>
#include <vector>

#include "core/sha256.h"
#include "engine/storage/duplicate_search.h"
#include "platform/file_system.h"

namespace morvantide::engine {

class EarlyHashes;

// The state of one length class while it is worked on.
struct ClassWork {
  const duplicate_search::LengthClass* lengthClass = nullptr;
  // Per file: its SHA-256, with the file as it was opened for it, when it may belong to a group;
  // none for a file that differs from every other file of the class, cannot be read, or lies past
  // a cut.
  std::vector<std::optional<duplicate_search::HashedFile>> digests;
  // Files from this index on are not needed any more (the caller saw a cancellation there).
  std::atomic<std::size_t> needed{std::numeric_limits<std::size_t>::max()};
  // Jobs of the class not yet finished: its split, then its full hashes.
  std::atomic<std::size_t> pending{1};
  bool done = false;  // guarded by the pipeline's mutex
};

// The workers of ParallelDuplicateHasher::hashClasses: threads running runWorker() take up the
// classes in order (their first and last bytes, see ParallelDuplicateHasher) and the full reads
// of large files, earliest class first, while the caller waits for each class in turn.
class HashPipeline {
 public:
  // `classes` and `early` (none: no digests made in the background) outlive the pipeline.
  HashPipeline(const platform::FileSystem& fs, const std::vector<duplicate_search::LengthClass>& classes,
               EarlyHashes* early);

  // Whether the class was finished before `stop` was requested.
  bool waitFor(std::size_t classIndex, std::stop_token stop);

  ClassWork& work(std::size_t classIndex) { return work_[classIndex]; }

  // Ends every worker and every digest still made in the background; work not finished is
  // dropped.
  void finish();

  // Takes up classes in order and the full reads of large files, earliest class first. A worker
  // ends (and gives its buffers back) once no job is left to take up, while the caller may still
  // be making groups.
  void runWorker();

 private:
  // Files of one bucket read side by side with the first one.
  static constexpr std::size_t sideBySide = 16;
  // A class of at most this many files keeps them open from the split to the full read.
  static constexpr std::size_t keepOpenUpTo = 16;

  // The files of one class whose first and last bytes are the same, in walk order, waiting to be
  // read in full. Earlier classes first, so that the caller never waits on a class while later
  // ones are worked on.
  struct BucketJob {
    std::size_t classIndex = 0;
    std::vector<std::size_t> members;
    bool operator>(const BucketJob& other) const {
      return std::tie(classIndex, members.front()) > std::tie(other.classIndex, other.members.front());
    }
  };

  // What one worker thread reads with.
  struct WorkerBuffers;
  using OpenFiles = std::vector<std::optional<platform::ReadableFile>>;

  void finishJob(ClassWork& work);
  // Reads the first (and for large files the last) bytes of every file of the class and sends
  // on only the files whose read bytes some other file of the class shares. A class of two files
  // of at most inlineHashLength bytes is one bucket at once.
  void splitClass(std::size_t classIndex, WorkerBuffers& buffers);
  // Takes the digests that were made while the walk went on; false when some file of the class
  // was not among them (the class is then worked on as any other).
  bool takeEarlyDigests(ClassWork& work);
  std::optional<platform::ReadableFile> openMember(const ClassWork& work, std::size_t index, OpenFiles* open);
  // Gives every member of the bucket that has a copy in it its SHA-256. Only the first member is
  // hashed; the others are read beside it and compared byte for byte, and those equal to it take
  // its digest (equal bytes have equal digests). A member that differs is dealt with in the next
  // round, with the first member still left as the one hashed. A file that cannot be read, and a
  // file found to equal no other member, gets no digest: the first one stops being read once
  // every member beside it has differed.
  void resolveBucket(ClassWork& work, std::vector<std::size_t> members, OpenFiles* open, WorkerBuffers& buffers);

  const platform::FileSystem& fs_;
  EarlyHashes* early_;
  std::vector<ClassWork> work_;
  std::stop_source stop_;
  std::mutex mutex_;
  std::condition_variable workReady_;
  std::condition_variable_any classDone_;
  std::priority_queue<BucketJob, std::vector<BucketJob>, std::greater<>> jobs_;
  static constexpr std::size_t noClass = std::numeric_limits<std::size_t>::max();
  std::size_t awaited_ = noClass;  // the class the caller waits for, if any
  std::size_t nextSplit_ = 0;
  std::size_t splitting_ = 0;  // splits under way, which may still make jobs
  bool finished_ = false;
};

}  // namespace morvantide::engine
