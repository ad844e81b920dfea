#include "core/uuid.h"

#include <openssl/rand.h>

#include <random>

namespace morvantide {

Uuid Uuid::random() {
  Uuid id;
  if (RAND_bytes(id.bytes_.data(), static_cast<int>(id.bytes_.size())) != 1) {
    static thread_local std::mt19937_64 fallback{std::random_device{}()};
    for (auto& byte : id.bytes_) byte = static_cast<std::uint8_t>(fallback());
  }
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
