/*
 * Hashes files of a shared length in the background while a listing goes on, and hands each digest
 * to whoever waits for it. fileListed, under the one mutex, keeps the first file of each length
 * aside until a second appears, then queues a Batch of both. Threads in run take batches off the
 * queue, read them without the lock, and record an Outcome per file in results_ for waitFor. After
 * abandon, a digest still being made is dropped, never recorded.
 */
#include "engine/storage/early_hashes.h"

#include <cstring>
#include <utility>

#include "engine/storage/duplicate_search.h"
#include "platform/page_buffer.h"

namespace morvantide::engine {

EarlyHashes::EarlyHashes(const platform::FileSystem& fs) : fs_(fs) {}

EarlyHashes::~EarlyHashes() { stop(); }

void EarlyHashes::abandon() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  stop_.request_stop();
  changed_.notify_all();
}

void EarlyHashes::stop() {
  abandon();
  std::vector<std::jthread> threads;
  {
    std::lock_guard lock(mutex_);
    // The threads are taken out under the lock but joined outside it: a running thread needs the
    // mutex to see stopping_ and end, so joining while holding it would never return.
    threads.swap(threads_);
  }
  threads.clear();  // joins
}

void EarlyHashes::fileListed(const std::filesystem::path& path, std::int64_t length) {
  std::lock_guard lock(mutex_);
  if (stopping_) return;
  auto& known = lengths_[length];
  // The first file of a length is only remembered: it gets no results_ entry and is never hashed
  // unless a second file of that length is listed.
  if (!known.batch && known.first.empty()) {
    known.first = path;
    return;
  }
  if (!results_.emplace(path.native(), Outcome{}).second) return;
  // started is set under this same lock when a thread takes the batch, so files never grows while
  // read goes through it.
  if (known.batch && !known.batch->started) {
    known.batch->files.push_back(path);
    return;
  }
  if (known.batch) {
    // Its length is being read already: this one is hashed on its own.
    submitLocked(std::make_shared<Batch>(Batch{{path}}));
    return;
  }
  results_.emplace(known.first.native(), Outcome{});
  known.batch = std::make_shared<Batch>(Batch{{std::exchange(known.first, {}), path}});
  submitLocked(known.batch);
}

std::optional<std::optional<duplicate_search::HashedFile>> EarlyHashes::waitFor(std::string_view path) {
  std::unique_lock lock(mutex_);
  const auto found = results_.find(path);
  if (found == results_.end()) return std::nullopt;
  // found stays valid while the wait drops the lock, since inserting into a std::map moves no
  // existing element.
  changed_.wait(lock, [&] { return found->second.done || stopping_; });
  if (!found->second.done) return std::nullopt;
  return found->second.digest;
}

void EarlyHashes::submitLocked(std::shared_ptr<Batch> batch) {
  queue_.push_back(std::move(batch));
  if (threads_.size() < duplicate_search::earlyThreads) threads_.emplace_back([this] { run(); });
  changed_.notify_all();
}

void EarlyHashes::run() {
  Sha256 hasher;
  platform::PageBuffer buffer(duplicate_search::readBufferBytes);
  platform::PageBuffer comparison(duplicate_search::readBufferBytes);
  for (;;) {
    std::shared_ptr<Batch> batch;
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
      if (stopping_) return;
      batch = std::move(queue_.front());
      queue_.pop_front();
      batch->started = true;
    }
    auto reading = read(*batch, hasher, buffer.bytes(), comparison.bytes());
    {
      std::lock_guard lock(mutex_);
      if (stopping_) return;  // a digest cut short is no digest of the file
      for (auto& [path, digest] : reading.settled) {
        auto& outcome = results_[path.native()];
        outcome.done = true;
        outcome.digest = digest;
      }
      // Files that differed from the first, or whose reading of it failed, are queued one per
      // batch and hashed on their own.
      for (auto& path : reading.alone) submitLocked(std::make_shared<Batch>(Batch{{std::move(path)}}));
    }
    changed_.notify_all();
  }
}

EarlyHashes::Reading EarlyHashes::read(const Batch& batch, Sha256& hasher, std::span<std::byte> buffer,
                                       std::span<std::byte> comparison) {
  Reading reading;
  const auto& files = batch.files;
  auto first = fs_.openRegularFile(files.front());
  if (!first) {
    reading.settled.emplace_back(files.front(), std::nullopt);
    reading.alone.assign(files.begin() + 1, files.end());
    return reading;
  }
  std::vector<std::pair<std::filesystem::path, platform::ReadableFile>> alike;
  for (std::size_t i = 1; i < files.size(); ++i) {
    if (auto file = fs_.openRegularFile(files[i])) {
      alike.emplace_back(files[i], std::move(*file));
    } else {
      reading.settled.emplace_back(files[i], std::nullopt);
    }
  }
  hasher.begin();
  for (std::int64_t offset = 0;;) {
    // This empty Reading is never recorded: stop_ is requested only after stopping_ is set, and
    // run checks stopping_ first.
    if (stop_.stop_requested()) return {};
    auto n = first->readAt(offset, buffer);
    if (!n) {
      reading.settled.emplace_back(files.front(), std::nullopt);
      for (auto& member : alike) reading.alone.push_back(std::move(member.first));
      return reading;
    }
    // A short read is the first file's end; a file alike must end there too.
    const bool atEnd = *n < buffer.size();
    // On the first file's last piece, one byte more is read from each file alike, so a longer one
    // shows it: with 1000 bytes left, a copy of 1001 bytes or more reads 1001, not 1000, and goes
    // alone. There n is below the buffer's size, so n + 1 fits in comparison.
    const auto chunk = comparison.first(atEnd ? *n + 1 : *n);
    std::erase_if(alike, [&](auto& member) {
      auto m = member.second.readAt(offset, chunk);
      if (!m) {
        reading.settled.emplace_back(member.first, std::nullopt);
        return true;
      }
      if (*m == *n && std::memcmp(chunk.data(), buffer.data(), *n) == 0) return false;
      reading.alone.push_back(std::move(member.first));
      return true;
    });
    hasher.add(buffer.first(*n));
    offset += static_cast<std::int64_t>(*n);
    if (atEnd) break;
  }
  // Equal bytes, equal digests.
  const auto digest = hasher.end();
  reading.settled.emplace_back(files.front(), duplicate_search::HashedFile::of(digest, *first));
  for (const auto& member : alike) {
    reading.settled.emplace_back(member.first, duplicate_search::HashedFile::of(digest, member.second));
  }
  return reading;
}

}  // namespace morvantide::engine
