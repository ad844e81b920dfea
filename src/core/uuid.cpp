#include "core/uuid.h"

#include <algorithm>
#include <array>
#include <random>

#include <unistd.h>

namespace morvantide {
namespace {

// The system's own random source, the one the kernel seeds: enough for ids (which hide nothing),
// and drawn without loading a cryptography library into every run that hands out ids.
template <std::size_t size>
bool fillFromTheSystem(std::array<std::uint8_t, size>& bytes) {
  constexpr std::size_t kMostPerCall = 256;
  for (std::size_t at = 0; at < size; at += kMostPerCall) {
    if (getentropy(bytes.data() + at, std::min(kMostPerCall, size - at)) != 0) return false;
  }
  return true;
}

}  // namespace

Uuid Uuid::random() {
  // The random bytes of many ids are drawn at once: every draw costs calls into the system, and a
  // search hands out ids by the thousand.
  constexpr std::size_t kPoolBytes = 4096;
  thread_local std::array<std::uint8_t, kPoolBytes> pool;
  thread_local std::size_t used = kPoolBytes;
  Uuid id;
  if (used + id.bytes_.size() > kPoolBytes) {
    if (!fillFromTheSystem(pool)) {
      static thread_local std::mt19937_64 fallback{std::random_device{}()};
      for (auto& byte : pool) byte = static_cast<std::uint8_t>(fallback());
    }
    used = 0;
  }
  std::copy_n(pool.begin() + static_cast<std::ptrdiff_t>(used), id.bytes_.size(), id.bytes_.begin());
  used += id.bytes_.size();
  id.bytes_[6] = static_cast<std::uint8_t>((id.bytes_[6] & 0x0F) | 0x40);  // version 4
  id.bytes_[8] = static_cast<std::uint8_t>((id.bytes_[8] & 0x3F) | 0x80);  // RFC 4122 variant
  return id;
}

std::string Uuid::toString() const {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (std::size_t i = 0; i < bytes_.size(); ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
    out += kHex[bytes_[i] >> 4];
    out += kHex[bytes_[i] & 15];
  }
  return out;
}

}  // namespace morvantide

std::size_t std::hash<morvantide::Uuid>::operator()(const morvantide::Uuid& id) const noexcept {
  std::size_t h = 0;
  for (const auto byte : id.bytes()) h = h * 131 + byte;
  return h;
}
