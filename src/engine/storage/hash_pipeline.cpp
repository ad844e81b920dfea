#include "engine/storage/hash_pipeline.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <string_view>
#include <utility>

#include "engine/storage/early_hashes.h"
#include "platform/page_buffer.h"

namespace morvantide::engine {
namespace {

using namespace duplicate_search;

// A quick hash of a few bytes that tells most files apart; files with equal hashes are settled
// by reading them in full.
std::uint64_t hashOfBytes(std::span<const std::byte> bytes) {
  return std::hash<std::string_view>{}(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

bool readFully(platform::ReadableFile& file, std::int64_t offset, std::span<std::byte> buffer) {
  auto read = file.readAt(offset, buffer);
  return read && *read == buffer.size();
}

}  // namespace

// What one worker thread reads with: a hasher, a buffer for the file being hashed and a second
// one for the files compared with it. The buffers' pages go back to the system with the worker.
struct HashPipeline::WorkerBuffers {
  Sha256 hasher;
  platform::PageBuffer hashed{readBufferBytes};
  platform::PageBuffer other{readBufferBytes};
  std::span<std::byte> buffer() { return hashed.bytes(); }
  std::span<std::byte> comparison() { return other.bytes(); }
};

HashPipeline::HashPipeline(const platform::FileSystem& fs, const std::vector<LengthClass>& classes,
                           EarlyHashes* early)
    : fs_(fs), early_(early), work_(classes.size()) {
  for (std::size_t i = 0; i < classes.size(); ++i) work_[i].lengthClass = &classes[i];
}

bool HashPipeline::waitFor(std::size_t classIndex, std::stop_token stop) {
  std::unique_lock lock(mutex_);
  awaited_ = classIndex;
  const bool done = classDone_.wait(lock, stop, [&] { return work_[classIndex].done; });
  awaited_ = noClass;
  return done;
}

void HashPipeline::finish() {
  {
    std::lock_guard lock(mutex_);
    finished_ = true;
  }
  stop_.request_stop();
  workReady_.notify_all();
  if (early_ != nullptr) early_->stop();
}

void HashPipeline::runWorker() {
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

void HashPipeline::finishJob(ClassWork& work) {
  if (work.pending.fetch_sub(1) != 1) return;
  bool awaited = false;
  {
    std::lock_guard lock(mutex_);
    work.done = true;
    awaited = awaited_ == static_cast<std::size_t>(&work - work_.data());
  }
  // Only the caller waits for classes, one at a time: waking it for another class would only
  // put it back to sleep.
  if (awaited) classDone_.notify_one();
}

void HashPipeline::splitClass(std::size_t classIndex, WorkerBuffers& buffers) {
  ClassWork& work = work_[classIndex];
  const LengthClass& lengthClass = *work.lengthClass;
  const std::int64_t length = lengthClass.length;
  const std::size_t count = lengthClass.files.size();
  work.digests.resize(count);
  if (length >= hashEachFromLength && takeEarlyDigests(work)) return;

  const bool inlineRead = length <= inlineHashLength;
  if (inlineRead && count == 2) {
    // A pair of files of modest length is read side by side from the start at once: two files
    // that differ are told apart by their first piece as well as by their first bytes, and two
    // copies are not read twice at their start.
    std::vector<std::size_t> members;
    for (std::size_t i = 0; i < count && i < work.needed.load(); ++i) members.push_back(i);
    if (members.size() == 2) resolveBucket(work, std::move(members), nullptr, buffers);
    return;
  }
  const bool whole = length <= static_cast<std::int64_t>(headBytes);
  const bool withTail = length >= tailFromLength;
  const bool keepOpen = inlineRead && count <= keepOpenUpTo;
  const auto buffer = buffers.buffer();
  // A whole file is read with one byte more, to see that it still ends where it was sized.
  const auto head = buffer.first(whole ? static_cast<std::size_t>(length) + 1 : headBytes);
  const auto tail = buffer.subspan(headBytes, tailBytes);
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
                            ? HashedFile::of(buffers.hasher.digestOf(head.first(*read)), *file)
                            : hashOfFile(buffers.hasher, *file, buffer, stop_.get_token());
      continue;
    }
    // A file that shrank since it was sized ends before the bytes read here: it is hashed as it
    // reads now, as the serial search hashes it (and as a read error leaves it, with no digest).
    const auto hashAsItIs = [&] {
      work.digests[i] = hashOfFile(buffers.hasher, *file, buffer, stop_.get_token());
    };
    if (!readFully(*file, 0, head)) {
      hashAsItIs();
      continue;
    }
    Key key{hashOfBytes(head), 0};
    if (withTail) {
      if (!readFully(*file, length - static_cast<std::int64_t>(tail.size()), tail)) {
        hashAsItIs();
        continue;
      }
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
    } else if (length >= hashEachFromLength) {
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

bool HashPipeline::takeEarlyDigests(ClassWork& work) {
  if (early_ == nullptr) return false;
  const auto& files = work.lengthClass->files;
  std::vector<std::optional<HashedFile>> digests;
  for (std::size_t i = 0; i < files.size() && i < work.needed.load(); ++i) {
    auto digest = early_->waitFor(files[i]);
    if (!digest) return false;
    digests.push_back(*digest);
  }
  std::move(digests.begin(), digests.end(), work.digests.begin());
  return true;
}

std::optional<platform::ReadableFile> HashPipeline::openMember(const ClassWork& work, std::size_t index,
                                                               OpenFiles* open) {
  if (open != nullptr && (*open)[index]) return std::exchange((*open)[index], std::nullopt);
  auto file = fs_.openRegularFile(work.lengthClass->files.path(index));
  if (!file) return std::nullopt;
  return std::move(*file);
}

void HashPipeline::resolveBucket(ClassWork& work, std::vector<std::size_t> members, OpenFiles* open,
                                 WorkerBuffers& buffers) {
  const auto buffer = buffers.buffer();
  const auto comparison = buffers.comparison();
  // Members, in walk order, that need a digest of their own even when no other member is left
  // beside them: those left for a later round while the first file of an earlier one took a
  // digest (never compared with it, they may be its copies), and the member of a job of one, a
  // very large file hashed on its own (see splitClass).
  std::vector<std::size_t> unchecked = members.size() == 1 ? members : std::vector<std::size_t>{};
  const auto isUnchecked = [&](std::size_t i) { return std::binary_search(unchecked.begin(), unchecked.end(), i); };
  while (!members.empty()) {
    std::erase_if(members, [&](std::size_t i) { return i >= work.needed.load(); });
    if (members.empty()) return;
    const std::size_t first = members.front();
    const bool firstUnchecked = isUnchecked(first);
    auto firstFile = openMember(work, first, open);
    std::vector<std::pair<std::size_t, platform::ReadableFile>> alike;
    std::vector<std::size_t> later;
    // Members left for the next round without being compared with this one's first, in walk
    // order.
    std::vector<std::size_t> deferred;
    for (std::size_t k = 1; k < members.size(); ++k) {
      if (!firstFile || alike.size() == sideBySide) {
        later.push_back(members[k]);
        deferred.push_back(members[k]);
      } else if (auto file = openMember(work, members[k], open)) {
        alike.emplace_back(members[k], std::move(*file));
      }
    }
    bool read = firstFile.has_value();
    // The first file's digest is needed only while some member may still be its copy.
    bool digestNeeded = true;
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
        // A short read is the first file's end; every file still alike must end there too, so
        // it is read one byte further.
        const bool atEnd = *n < buffer.size();
        const auto chunk = comparison.first(atEnd ? *n + 1 : *n);
        std::erase_if(alike, [&](auto& member) {
          auto m = member.second.readAt(offset, chunk);
          if (!m) return true;  // a read error: no digest
          if (*m == *n && std::memcmp(chunk.data(), buffer.data(), *n) == 0) return false;
          later.push_back(member.first);
          return true;
        });
        if (alike.empty() && deferred.empty() && !firstUnchecked) {
          digestNeeded = false;
          break;
        }
        hasher.add(buffer.first(*n));
        offset += static_cast<std::int64_t>(*n);
        if (atEnd) break;
      }
      if (read && digestNeeded) {
        const auto digest = hasher.end();
        work.digests[first] = HashedFile::of(digest, *firstFile);
        for (const auto& member : alike) work.digests[member.first] = HashedFile::of(digest, member.second);
        const auto middle = unchecked.insert(unchecked.end(), deferred.begin(), deferred.end());
        std::inplace_merge(unchecked.begin(), middle, unchecked.end());
        unchecked.erase(std::unique(unchecked.begin(), unchecked.end()), unchecked.end());
      }
    }
    if (!read) {
      // The first file has no digest, so that the members put off need none for its sake.
      for (const auto& member : alike) {
        later.push_back(member.first);
        deferred.push_back(member.first);
      }
    }
    // One member left that differed from this round's first, and from the first of every earlier
    // round that took a digest, has no file left to be equal to: it needs no digest.
    if (later.size() == 1 && deferred.empty() && !isUnchecked(later.front())) return;
    std::sort(later.begin(), later.end());
    members = std::move(later);
  }
}

}  // namespace morvantide::engine
