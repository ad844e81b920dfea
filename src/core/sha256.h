#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace morvantide {

// SHA-256, computed by OpenSSL (with the processor's SHA instructions where it has them). One
// object hashes one message at a time, and any number of them one after the other; it is not
// shared between threads.
class Sha256 {
 public:
  using Digest = std::array<std::uint8_t, 32>;

  Sha256();
  ~Sha256();
  Sha256(Sha256&&) noexcept;
  Sha256& operator=(Sha256&&) noexcept;
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;

  // A message fed piece by piece: begin, add its bytes in order, end; none when the library
  // failed on the way.
  void begin();
  void add(std::span<const std::byte> bytes);
  std::optional<Digest> end();

  // The digest of bytes already in memory.
  std::optional<Digest> digestOf(std::span<const std::byte> bytes);

  // A digest as text: 64 lowercase hex characters.
  static std::string hex(const Digest& digest);

 private:
  struct Algorithm;
  std::unique_ptr<Algorithm> algorithm_;
};

}  // namespace morvantide
