#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <stop_token>
#include <string>

#include "platform/file_system.h"
#include "platform/page_buffer.h"

namespace morvantide::engine {

// A SHA-256 hasher for one thread: the digest algorithm is looked up once and its context and one
// large read buffer are reused for every file, which is what makes hashing many files as fast
// as hashing one. Not shared between threads.
class FastSha256 {
 public:
  using Digest = std::array<std::uint8_t, 32>;

  static constexpr std::size_t defaultBufferBytes = 64 * 1024;

  explicit FastSha256(std::size_t bufferBytes = defaultBufferBytes);
  ~FastSha256();
  FastSha256(const FastSha256&) = delete;
  FastSha256& operator=(const FastSha256&) = delete;

  // A digest fed piece by piece: begin, add the bytes in order, end (none on a failure).
  void begin();
  void add(std::span<const std::byte> bytes);
  std::optional<Digest> end();

  // The digest of the whole file, read from its start in buffer-sized chunks; none when a read
  // fails or `stop` is requested after a chunk.
  std::optional<Digest> digestOf(platform::ReadableFile& file, std::stop_token stop = {});
  // The digest of bytes already in memory.
  std::optional<Digest> digestOf(std::span<const std::byte> bytes);
  // The digest as DuplicateFinder::sha256 writes it: 64 lowercase hex characters.
  static std::string hex(const Digest& digest);

  // The read buffer (its pages are touched only as far as reads fill them, and given back to the
  // system with the hasher).
  std::span<std::byte> buffer() { return buffer_.bytes(); }

 private:
  struct Algorithm;
  std::unique_ptr<Algorithm> algorithm_;
  platform::PageBuffer buffer_;
};

}  // namespace morvantide::engine
