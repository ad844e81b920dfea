#include "engine/storage/early_hashes.h"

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
    threads.swap(threads_);
  }
  threads.clear();  // joins
}

void EarlyHashes::fileListed(const std::filesystem::path& path, std::int64_t length) {
  std::lock_guard lock(mutex_);
  auto [first, isNew] = firstOfLength_.emplace(length, path);
  if (isNew) return;
  if (!first->second.empty()) {
    submitLocked(first->second);
    first->second.clear();  // submitted
  }
  submitLocked(path);
}

std::optional<std::optional<Sha256::Digest>> EarlyHashes::waitFor(std::string_view path) {
  std::unique_lock lock(mutex_);
  const auto found = results_.find(path);
  if (found == results_.end()) return std::nullopt;
  changed_.wait(lock, [&] { return found->second.done || stopping_; });
  if (!found->second.done) return std::nullopt;
  return found->second.digest;
}

void EarlyHashes::submitLocked(const std::filesystem::path& path) {
  if (stopping_ || !results_.emplace(path.native(), Outcome{}).second) return;
  queue_.push_back(path);
  if (threads_.size() < duplicate_search::earlyThreads) threads_.emplace_back([this] { run(); });
  changed_.notify_all();
}

void EarlyHashes::run() {
  Sha256 hasher;
  platform::PageBuffer buffer(duplicate_search::readBufferBytes);
  for (;;) {
    std::filesystem::path path;
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
      if (stopping_) return;
      path = std::move(queue_.front());
      queue_.pop_front();
    }
    std::optional<Sha256::Digest> digest;
    if (auto file = fs_.openRegularFile(path)) {
      digest = duplicate_search::digestOfFile(hasher, *file, buffer.bytes(), stop_.get_token());
    }
    {
      std::lock_guard lock(mutex_);
      if (stopping_) return;  // a digest cut short is no digest of the file
      auto& outcome = results_[path.native()];
      outcome.done = true;
      outcome.digest = digest;
    }
    changed_.notify_all();
  }
}

}  // namespace morvantide::engine
