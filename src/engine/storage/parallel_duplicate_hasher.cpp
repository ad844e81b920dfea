#include "engine/storage/parallel_duplicate_hasher.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <mutex>
#include <queue>
#include <string>
#include <string_view>
#include <thread>
#include <tuple>
#include <utility>

#include "engine/storage/early_hashes.h"
#include "engine/storage/fast_sha256.h"
#include "platform/page_buffer.h"

namespace morvantide::engine {
namespace {

using LengthClass = DuplicateFinder::LengthClass;

// The state of one length class while it is worked on.
struct ClassWork {
  const LengthClass* lengthClass = nullptr;
  // Per file: its SHA-256 when it may belong to a group; none for a file that differs from
  // every other file of the class, cannot be read, or lies past a cut.
  std::vector<std::optional<FastSha256::Digest>> digests;
  // Files from this index on are not needed any more (the caller saw a cancellation there).
  std::atomic<std::size_t> needed{std::numeric_limits<std::size_t>::max()};
  // Jobs of the class not yet finished: its split, then its full hashes.
  std::atomic<std::size_t> pending{1};
  bool done = false;  // guarded by the pipeline's mutex
};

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

// A quick hash of a few bytes that tells most files apart; files with equal hashes are settled
// by reading them in full.
std::uint64_t hashOfBytes(std::span<const std::byte> bytes) {
  return std::hash<std::string_view>{}(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

bool readFully(platform::ReadableFile& file, std::int64_t offset, std::span<std::byte> buffer) {
  auto read = file.readAt(offset, buffer);
  return read && *read == buffer.size();
}

// What one worker thread reads with: the hasher's buffer for the file being hashed and a second
// one for the files compared with it.
struct WorkerBuffers {
  FastSha256 hasher{ParallelDuplicateHasher::bufferBytes};
  platform::PageBuffer other{ParallelDuplicateHasher::bufferBytes};
  std::span<std::byte> comparison() { return other.bytes(); }
};

using OpenFiles = std::vector<std::optional<platform::ReadableFile>>;

}  // namespace

namespace {

class Pipeline {
 public:
  Pipeline(const platform::FileSystem& fs, const std::vector<LengthClass>& classes,
           EarlyHashes* early)
      : fs_(fs), early_(early), work_(classes.size()) {
    for (std::size_t i = 0; i < classes.size(); ++i) work_[i].lengthClass = &classes[i];
  }

  // Whether the class was finished before `stop` was requested.
  bool waitFor(std::size_t classIndex, std::stop_token stop) {
    std::unique_lock lock(mutex_);
    return classDone_.wait(lock, stop, [&] { return work_[classIndex].done; });
  }

  ClassWork& work(std::size_t classIndex) { return work_[classIndex]; }

  // Ends every worker and every digest still made in the background; work not finished is
  // dropped.
  void finish() {
    {
      std::lock_guard lock(mutex_);
      finished_ = true;
    }
    stop_.request_stop();
    workReady_.notify_all();
    if (early_ != nullptr) early_->stop();
  }

  // Takes up classes in order and the full reads of large files, earliest class first. A worker
  // ends (and gives its buffers back) once no job is left to take up, while the caller may still
  // be making groups.
  void runWorker() {
    WorkerBuffers buffers;
    for (;;) {
      std::optional<BucketJob> job;
      std::size_t split = 0;
      {
        std::unique_lock lock(mutex_);
        workReady_.wait(lock, [&] {
          return finished_ || !jobs_.empty() || nextSplit_ < work_.size() || splitting_ == 0;
        });
        if (finished_) return;
        if (!jobs_.empty()) {
          job = jobs_.top();
          jobs_.pop();
        } else if (nextSplit_ < work_.size()) {
          split = nextSplit_++;
          ++splitting_;
        } else {
          return;  // every class is split, and only a split makes jobs
        }
      }
      if (job) {
        resolveBucket(work_[job->classIndex], std::move(job->members), nullptr, buffers);
        finishJob(work_[job->classIndex]);
      } else {
        splitClass(split, buffers);
        finishJob(work_[split]);
        bool lastSplit = false;
        {
          std::lock_guard lock(mutex_);
          lastSplit = --splitting_ == 0 && nextSplit_ == work_.size();
        }
        if (lastSplit) workReady_.notify_all();  // workers with nothing left to do may end
      }
    }
  }

 private:
  // Files of one bucket read side by side with the first one.
  static constexpr std::size_t sideBySide = 16;
  // A class of at most this many files keeps them open from the split to the full read.
  static constexpr std::size_t keepOpenUpTo = 16;

  void finishJob(ClassWork& work) {
    if (work.pending.fetch_sub(1) != 1) return;
    {
      std::lock_guard lock(mutex_);
      work.done = true;
    }
    classDone_.notify_one();  // only the caller waits for classes
  }

  // Reads the first (and for large files the last) bytes of every file of the class and sends
  // on only the files whose read bytes some other file of the class shares.
  void splitClass(std::size_t classIndex, WorkerBuffers& buffers) {
    ClassWork& work = work_[classIndex];
    const LengthClass& lengthClass = *work.lengthClass;
    const std::int64_t length = lengthClass.length;
    const std::size_t count = lengthClass.files.size();
    work.digests.resize(count);
    if (length >= ParallelDuplicateHasher::hashEachFromLength && takeEarlyDigests(work)) return;

    const bool whole = length <= static_cast<std::int64_t>(ParallelDuplicateHasher::headBytes);
    const bool withTail = length >= ParallelDuplicateHasher::tailFromLength;
    const bool inlineRead = length <= ParallelDuplicateHasher::inlineHashLength;
    const bool keepOpen = inlineRead && count <= keepOpenUpTo;
    const auto buffer = buffers.hasher.buffer();
    // A whole file is read with one byte more, to see that it still ends where it was sized.
    const auto head = buffer.first(whole ? static_cast<std::size_t>(length) + 1 : ParallelDuplicateHasher::headBytes);
    const auto tail = buffer.subspan(ParallelDuplicateHasher::headBytes, ParallelDuplicateHasher::tailBytes);
    using Key = std::pair<std::uint64_t, std::uint64_t>;
    std::vector<std::optional<Key>> keys(count);
    OpenFiles open(keepOpen ? count : 0);
    for (std::size_t i = 0; i < count && i < work.needed.load(); ++i) {
      if (stop_.stop_requested()) return;
      auto file = fs_.openRegularFile(lengthClass.files.path(i));
      if (!file) continue;
      if (whole) {
        const auto read = file->readAt(0, head);
        if (!read) continue;
        // The first bytes are the whole file: their digest is the file's. A file whose length
        // changed since it was sized is hashed as it reads now, as the serial search hashes it.
        work.digests[i] = *read == static_cast<std::size_t>(length)
                              ? buffers.hasher.digestOf(head.first(*read))
                              : buffers.hasher.digestOf(*file);
        continue;
      }
      if (!readFully(*file, 0, head)) continue;
      Key key{hashOfBytes(head), 0};
      if (withTail) {
        if (!readFully(*file, length - static_cast<std::int64_t>(tail.size()), tail)) continue;
        key.second = hashOfBytes(tail);
      }
      keys[i] = key;
      if (keepOpen) open[i].emplace(std::move(*file));
    }
    if (whole) return;

    // Buckets of equal keys, each in walk order, in the walk order of their first files.
    std::map<Key, std::size_t> bucketOf;
    std::vector<std::vector<std::size_t>> buckets;
    for (std::size_t i = 0; i < count; ++i) {
      if (!keys[i]) continue;
      const auto [slot, isNew] = bucketOf.emplace(*keys[i], buckets.size());
      if (isNew) buckets.emplace_back();
      buckets[slot->second].push_back(i);
    }
    std::vector<BucketJob> large;
    for (auto& members : buckets) {
      if (members.size() < 2) continue;
      if (inlineRead) {
        resolveBucket(work, std::move(members), keepOpen ? &open : nullptr, buffers);
      } else if (length >= ParallelDuplicateHasher::hashEachFromLength) {
        // Very large files are hashed each on its own thread, side by side: one SHA-256 of a
        // large file takes longer than reading all of its copies.
        for (std::size_t i : members) large.push_back({classIndex, {i}});
      } else {
        large.push_back({classIndex, std::move(members)});
      }
    }
    if (large.empty()) return;
    work.pending += large.size();
    {
      std::lock_guard lock(mutex_);
      for (auto& job : large) jobs_.push(std::move(job));
    }
    workReady_.notify_all();
  }

  // Takes the digests that were made while the walk went on; false when some file of the class
  // was not among them (the class is then worked on as any other).
  bool takeEarlyDigests(ClassWork& work) {
    if (early_ == nullptr) return false;
    const auto& files = work.lengthClass->files;
    std::vector<std::optional<FastSha256::Digest>> digests;
    for (std::size_t i = 0; i < files.size() && i < work.needed.load(); ++i) {
      auto digest = early_->waitFor(files[i]);
      if (!digest) return false;
      digests.push_back(*digest);
    }
    std::move(digests.begin(), digests.end(), work.digests.begin());
    return true;
  }

  std::optional<platform::ReadableFile> openMember(const ClassWork& work, std::size_t index, OpenFiles* open) {
    if (open != nullptr && (*open)[index]) return std::exchange((*open)[index], std::nullopt);
    auto file = fs_.openRegularFile(work.lengthClass->files.path(index));
    if (!file) return std::nullopt;
    return std::move(*file);
  }

  // Gives every member of the bucket its SHA-256. Only the first member is hashed; the others
  // are read beside it and compared byte for byte, and those equal to it take its digest (equal
  // bytes have equal digests). A member that differs is dealt with in the next round, with the
  // first member still left as the one hashed. A file that cannot be read gets no digest.
  void resolveBucket(ClassWork& work, std::vector<std::size_t> members, OpenFiles* open, WorkerBuffers& buffers) {
    const auto buffer = buffers.hasher.buffer();
    const auto comparison = buffers.comparison();
    while (!members.empty()) {
      std::erase_if(members, [&](std::size_t i) { return i >= work.needed.load(); });
      if (members.empty()) return;
      const std::size_t first = members.front();
      auto firstFile = openMember(work, first, open);
      std::vector<std::pair<std::size_t, platform::ReadableFile>> alike;
      std::vector<std::size_t> later;
      for (std::size_t k = 1; k < members.size(); ++k) {
        if (!firstFile || alike.size() == sideBySide) {
          later.push_back(members[k]);
        } else if (auto file = openMember(work, members[k], open)) {
          alike.emplace_back(members[k], std::move(*file));
        }
      }
      bool read = firstFile.has_value();
      if (read) {
        auto& hasher = buffers.hasher;
        hasher.begin();
        for (std::int64_t offset = 0;;) {
          if (stop_.stop_requested()) return;
          auto n = firstFile->readAt(offset, buffer);
          if (!n) {
            read = false;
            break;
          }
          // At the end, every file still alike must end too.
          const auto chunk = comparison.first(*n == 0 ? 1 : *n);
          std::erase_if(alike, [&](auto& member) {
            auto m = member.second.readAt(offset, chunk);
            if (!m) return true;  // a read error: no digest
            if (*m == *n && std::memcmp(chunk.data(), buffer.data(), *n) == 0) return false;
            later.push_back(member.first);
            return true;
          });
          if (*n == 0) break;
          hasher.add(buffer.first(*n));
          offset += static_cast<std::int64_t>(*n);
        }
        if (read) {
          work.digests[first] = hasher.end();
          for (const auto& member : alike) work.digests[member.first] = work.digests[first];
        }
      }
      if (!read) {
        for (const auto& member : alike) later.push_back(member.first);
      }
      std::sort(later.begin(), later.end());
      members = std::move(later);
    }
  }

  const platform::FileSystem& fs_;
  EarlyHashes* early_;
  std::vector<ClassWork> work_;
  std::stop_source stop_;
  std::mutex mutex_;
  std::condition_variable workReady_;
  std::condition_variable_any classDone_;
  std::priority_queue<BucketJob, std::vector<BucketJob>, std::greater<>> jobs_;
  std::size_t nextSplit_ = 0;
  std::size_t splitting_ = 0;  // splits under way, which may still make jobs
  bool finished_ = false;
};

}  // namespace

ParallelDuplicateHasher::ParallelDuplicateHasher(const platform::FileSystem& fs, unsigned threads)
    : fs_(fs),
      threads_(threads != 0 ? threads : std::clamp(std::thread::hardware_concurrency(), 1u, maxThreads)),
      early_(std::make_unique<EarlyHashes>(fs)) {}

ParallelDuplicateHasher::~ParallelDuplicateHasher() = default;

void ParallelDuplicateHasher::fileListed(const std::filesystem::path& path, std::int64_t length) {
  if (length >= hashEachFromLength) early_->fileListed(path, length);
}

std::vector<DuplicateGroup> ParallelDuplicateHasher::hashClasses(std::vector<LengthClass> classes,
                                                                 std::int64_t maxGroups,
                                                                 const DuplicateProgressHandler& onProgress,
                                                                 std::stop_token stop) const {
  const std::int64_t totalCandidates = DuplicateFinder::totalCandidates(classes);

  Pipeline pipeline(fs_, classes, early_.get());
  std::vector<std::jthread> workers;
  // Destroyed before the workers are joined, also when a progress report throws or a thread
  // cannot be started: every worker is told to end at once rather than finish its work.
  struct FinishGuard {
    Pipeline& pipeline;
    ~FinishGuard() { pipeline.finish(); }
  } finishGuard{pipeline};
  if (!classes.empty() && maxGroups > 0 && !stop.stop_requested()) {
    const auto count = std::min<std::size_t>(threads_, classes.size());
    for (std::size_t i = 0; i < count; ++i) workers.emplace_back([&pipeline] { pipeline.runWorker(); });
  }

  // Digests made in the background are abandoned as soon as the caller cancels: a class that
  // still needs one has its files read by the workers instead.
  const std::stop_callback stopEarlyHashes(stop, [this] { early_->stop(); });

  std::vector<DuplicateGroup> groups;
  std::int64_t hashed = 0;
  for (std::size_t classIndex = 0; classIndex < classes.size(); ++classIndex) {
    if (stop.stop_requested() || static_cast<std::int64_t>(groups.size()) >= maxGroups) break;
    LengthClass& lengthClass = classes[classIndex];
    ClassWork& work = pipeline.work(classIndex);
    // Every file is taken up in walk order; the serial search gives no digest to a file from the
    // moment it sees the cancellation, so neither does this one.
    const std::size_t count = lengthClass.files.size();
    std::size_t needed = count;
    bool cancelledByReport = false;
    for (std::size_t i = 0; i < count; ++i) {
      if (++hashed % DuplicateFinder::hashingReportInterval == 0 && onProgress) {
        const bool cancelledBefore = stop.stop_requested();
        onProgress(DuplicateScanProgress{DuplicateScanProgress::Phase::hashing, hashed, totalCandidates});
        if (needed == count && !cancelledBefore && stop.stop_requested()) cancelledByReport = true;
      }
      if (needed == count && stop.stop_requested()) {
        needed = i;
        work.needed = i;
      }
    }
    // A cancellation from a report gives exactly the serial groups, which need the digests of
    // the files taken up before it. One from elsewhere comes at no point of the serial search
    // that the caller can tell: the class ends as if it had come before its first file was read,
    // at once, without waiting for its reads.
    if (needed < count && !cancelledByReport) break;
    if (!pipeline.waitFor(classIndex, needed < count ? std::stop_token{} : stop)) break;

    DuplicateFinder::addGroupsByDigest(lengthClass, work.digests, needed, groups);
    // No worker touches a finished class again.
    std::vector<std::optional<FastSha256::Digest>>().swap(work.digests);
    lengthClass.files = {};
  }
  return groups;
}

}  // namespace morvantide::engine
