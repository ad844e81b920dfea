#include "engine/storage/parallel_duplicate_hasher.h"

#include <algorithm>
#include <thread>
#include <utility>

#include "engine/storage/early_hashes.h"
#include "engine/storage/hash_pipeline.h"

namespace morvantide::engine {

using namespace duplicate_search;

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
  const std::int64_t total = totalCandidates(classes);

  HashPipeline pipeline(fs_, classes, early_.get());
  std::vector<std::jthread> workers;
  // Destroyed before the workers are joined, also when a progress report throws or a thread
  // cannot be started: every worker is told to end at once rather than finish its work.
  struct FinishGuard {
    HashPipeline& pipeline;
    ~FinishGuard() { pipeline.finish(); }
  } finishGuard{pipeline};
  if (!classes.empty() && maxGroups > 0 && !stop.stop_requested()) {
    const auto count = std::min<std::size_t>(threads_, classes.size());
    for (std::size_t i = 0; i < count; ++i) workers.emplace_back([&pipeline] { pipeline.runWorker(); });
  }

  // Digests made in the background are abandoned as soon as the caller cancels: a class that
  // still needs one has its files read by the workers instead. The callback runs on the thread
  // that cancels, so it only signals; the threads are joined here, by finish().
  const std::stop_callback abandonEarlyHashes(stop, [this] { early_->abandon(); });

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
      if (++hashed % hashingReportInterval == 0 && onProgress) {
        const bool cancelledBefore = stop.stop_requested();
        onProgress(DuplicateScanProgress{DuplicateScanProgress::Phase::hashing, hashed, total});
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

    addGroupsByDigest(lengthClass, work.digests, needed, groups);
    // No worker touches a finished class again.
    std::vector<std::optional<HashedFile>>().swap(work.digests);
    lengthClass.files = {};
    lengthClass.foundBelow = {};
  }
  return groups;
}

}  // namespace morvantide::engine
