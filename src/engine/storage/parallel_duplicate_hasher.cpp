#include "engine/storage/parallel_duplicate_hasher.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <limits>
#include <map>
#include <mutex>
#include <queue>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <utility>

#include "engine/storage/fast_sha256.h"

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

// A full hash of one large file: earlier classes first, so that the caller never waits on a
// class while later ones are worked on.
struct HashJob {
  std::size_t classIndex = 0;
  std::size_t fileIndex = 0;
  auto operator<=>(const HashJob&) const = default;
};

std::uint64_t hashOfBytes(std::span<const std::byte> bytes) {
  return std::hash<std::string_view>{}(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

bool readFully(platform::ReadableFile& file, std::int64_t offset, std::span<std::byte> buffer) {
  auto read = file.readAt(offset, buffer);
  return read && *read == buffer.size();
}

class Pipeline {
 public:
  Pipeline(const platform::FileSystem& fs, const std::vector<LengthClass>& classes)
      : fs_(fs), work_(classes.size()) {
    for (std::size_t i = 0; i < classes.size(); ++i) work_[i].lengthClass = &classes[i];
  }

  ClassWork& waitFor(std::size_t classIndex) {
    std::unique_lock lock(mutex_);
    classDone_.wait(lock, [&] { return work_[classIndex].done; });
    return work_[classIndex];
  }

  ClassWork& work(std::size_t classIndex) { return work_[classIndex]; }

  // Ends every worker; work not finished is dropped.
  void finish() {
    {
      std::lock_guard lock(mutex_);
      finished_ = true;
    }
    stop_.request_stop();
    workReady_.notify_all();
  }

  void runWorker() {
    FastSha256 hasher(ParallelDuplicateHasher::bufferBytes);
    for (;;) {
      HashJob job;
      bool split = false;
      {
        std::unique_lock lock(mutex_);
        workReady_.wait(lock, [&] { return finished_ || !jobs_.empty() || nextSplit_ < work_.size(); });
        if (finished_) return;
        if (!jobs_.empty()) {
          job = jobs_.top();
          jobs_.pop();
        } else {
          job.classIndex = nextSplit_++;
          split = true;
        }
      }
      if (split) {
        splitClass(job.classIndex, hasher);
      } else {
        hashFile(work_[job.classIndex], job.fileIndex, hasher, std::nullopt);
      }
      finishJob(work_[job.classIndex]);
    }
  }

 private:
  static constexpr std::size_t keepOpenUpTo = 64;

  void finishJob(ClassWork& work) {
    if (work.pending.fetch_sub(1) != 1) return;
    {
      std::lock_guard lock(mutex_);
      work.done = true;
    }
    classDone_.notify_one();  // only the caller waits for classes
  }

  // Gives the file its full digest, reading it through `open` when the split kept it open.
  void hashFile(ClassWork& work, std::size_t fileIndex, FastSha256& hasher, std::optional<platform::ReadableFile> open) {
    if (fileIndex >= work.needed.load()) return;
    if (!open) {
      auto file = fs_.openRegularFile(work.lengthClass->files[fileIndex]);
      if (!file) return;
      open.emplace(std::move(*file));
    }
    work.digests[fileIndex] = hasher.digestOf(*open, stop_.get_token());
  }

  // Reads the first (and for large files the last) bytes of every file of the class and gives
  // a full hash only to the files whose read bytes some other file shares.
  void splitClass(std::size_t classIndex, FastSha256& hasher) {
    ClassWork& work = work_[classIndex];
    const LengthClass& lengthClass = *work.lengthClass;
    const std::int64_t length = lengthClass.length;
    const std::size_t count = lengthClass.files.size();
    work.digests.resize(count);

    const bool whole = length <= static_cast<std::int64_t>(ParallelDuplicateHasher::headBytes);
    const bool withTail = length >= ParallelDuplicateHasher::tailFromLength;
    const bool inlineHash = length <= ParallelDuplicateHasher::inlineHashLength;
    // A small class keeps its files open between the split and the full hash.
    const bool keepOpen = inlineHash && count <= keepOpenUpTo;
    const auto buffer = hasher.buffer();
    const auto head = buffer.first(whole ? static_cast<std::size_t>(length) : ParallelDuplicateHasher::headBytes);
    const auto tail = buffer.subspan(ParallelDuplicateHasher::headBytes, ParallelDuplicateHasher::tailBytes);
    using Key = std::pair<std::uint64_t, std::uint64_t>;
    std::vector<std::optional<Key>> keys(count);
    std::vector<std::optional<platform::ReadableFile>> open(keepOpen ? count : 0);
    for (std::size_t i = 0; i < count && i < work.needed.load(); ++i) {
      if (stop_.stop_requested()) return;
      auto file = fs_.openRegularFile(lengthClass.files[i]);
      if (!file || !readFully(*file, 0, head)) continue;
      if (whole) {
        // The first bytes are the whole file: their digest is the file's.
        work.digests[i] = hasher.digestOf(head);
        continue;
      }
      Key key{hashOfBytes(head), 0};
      if (withTail) {
        if (!readFully(*file, length - static_cast<std::int64_t>(tail.size()), tail)) continue;
        key.second = hashOfBytes(tail);
      }
      keys[i] = key;
      if (keepOpen) open[i].emplace(std::move(*file));
    }
    if (whole) return;

    struct KeyHash {
      std::size_t operator()(const Key& key) const { return key.first * 31 + key.second; }
    };
    std::unordered_map<Key, std::size_t, KeyHash> sharing;
    for (const auto& key : keys) {
      if (key) ++sharing[*key];
    }
    std::vector<std::size_t> large;
    for (std::size_t i = 0; i < count; ++i) {
      if (!keys[i] || sharing[*keys[i]] < 2) continue;
      if (inlineHash) {
        hashFile(work, i, hasher, keepOpen ? std::move(open[i]) : std::nullopt);
      } else {
        large.push_back(i);
      }
    }
    if (large.empty()) return;
    work.pending += large.size();
    {
      std::lock_guard lock(mutex_);
      for (std::size_t i : large) jobs_.push({classIndex, i});
    }
    workReady_.notify_all();
  }

  const platform::FileSystem& fs_;
  std::vector<ClassWork> work_;
  std::stop_source stop_;
  std::mutex mutex_;
  std::condition_variable workReady_;
  std::condition_variable classDone_;
  std::priority_queue<HashJob, std::vector<HashJob>, std::greater<>> jobs_;
  std::size_t nextSplit_ = 0;
  bool finished_ = false;
};

}  // namespace

ParallelDuplicateHasher::ParallelDuplicateHasher(const platform::FileSystem& fs, unsigned threads)
    : fs_(fs), threads_(threads != 0 ? threads : std::max(1u, std::thread::hardware_concurrency())) {}

std::vector<DuplicateGroup> ParallelDuplicateHasher::hashClasses(const std::vector<LengthClass>& classes,
                                                                 std::int64_t maxGroups,
                                                                 const DuplicateProgressHandler& onProgress,
                                                                 std::stop_token stop) const {
  std::int64_t totalCandidates = 0;
  for (const auto& lengthClass : classes) totalCandidates += static_cast<std::int64_t>(lengthClass.files.size());

  Pipeline pipeline(fs_, classes);
  std::vector<std::jthread> workers;
  if (!classes.empty() && maxGroups > 0 && !stop.stop_requested()) {
    const auto count = std::min<std::size_t>(threads_, classes.size());
    for (std::size_t i = 0; i < count; ++i) workers.emplace_back([&pipeline] { pipeline.runWorker(); });
  }

  std::vector<DuplicateGroup> groups;
  std::int64_t hashed = 0;
  for (std::size_t classIndex = 0; classIndex < classes.size(); ++classIndex) {
    if (stop.stop_requested() || static_cast<std::int64_t>(groups.size()) >= maxGroups) break;
    const LengthClass& lengthClass = classes[classIndex];
    ClassWork& work = pipeline.work(classIndex);
    // Every file is taken up in walk order; the serial search gives no digest to a file from the
    // moment it sees the cancellation, so neither does this one.
    std::size_t needed = lengthClass.files.size();
    for (std::size_t i = 0; i < lengthClass.files.size(); ++i) {
      if (++hashed % DuplicateFinder::hashingReportInterval == 0 && onProgress) {
        onProgress(DuplicateScanProgress{DuplicateScanProgress::Phase::hashing, hashed, totalCandidates});
      }
      if (needed == lengthClass.files.size() && stop.stop_requested()) {
        needed = i;
        work.needed = i;
      }
    }
    pipeline.waitFor(classIndex);

    // Digests in the order their first file was walked, as the serial search makes its groups.
    std::vector<std::vector<std::size_t>> byDigest;
    std::map<FastSha256::Digest, std::size_t> digestIndex;
    for (std::size_t i = 0; i < needed; ++i) {
      if (!work.digests[i]) continue;
      const auto [slot, isNew] = digestIndex.emplace(*work.digests[i], byDigest.size());
      if (isNew) byDigest.emplace_back();
      byDigest[slot->second].push_back(i);
    }
    for (const auto& members : byDigest) {
      if (members.size() < 2) continue;
      std::vector<LargeFile> files;
      for (std::size_t i : members) files.emplace_back(lengthClass.files[i], lengthClass.length);
      groups.emplace_back(std::move(files));
    }
  }
  pipeline.finish();
  return groups;
}

}  // namespace morvantide::engine
