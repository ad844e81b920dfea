/*
 * Hashes with SHA-256 through the lazily opened crypto library. Each object holds the library's
 * functions, one context and a failed flag; begin resets the flag and any failing call sets it, so
 * end gives no digest once anything has failed.
 */
#include "core/sha256.h"

#include "core/crypto_library.h"

namespace morvantide {

struct Sha256::Algorithm {
  const CryptoLibrary* crypto = CryptoLibrary::get();
  SHA256_CTX context{};
  bool failed = false;
};

Sha256::Sha256() : algorithm_(std::make_unique<Algorithm>()) {}
Sha256::~Sha256() = default;
Sha256::Sha256(Sha256&&) noexcept = default;
Sha256& Sha256::operator=(Sha256&&) noexcept = default;

void Sha256::begin() {
  auto& a = *algorithm_;
  // A missing library counts as a failure here, so after this begin, add and end never call
  // through it.
  a.failed = a.crypto == nullptr || a.crypto->sha256Init(&a.context) != 1;
}

void Sha256::add(std::span<const std::byte> bytes) {
  auto& a = *algorithm_;
  if (!a.failed && a.crypto->sha256Update(&a.context, bytes.data(), bytes.size()) != 1) a.failed = true;
}

std::optional<Sha256::Digest> Sha256::end() {
  auto& a = *algorithm_;
  Digest value;
  if (a.failed || a.crypto->sha256Final(value.data(), &a.context) != 1) return std::nullopt;
  return value;
}

std::optional<Sha256::Digest> Sha256::digestOf(std::span<const std::byte> bytes) {
  begin();
  add(bytes);
  return end();
}

std::string Sha256::hex(const Digest& digest) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  text.reserve(digest.size() * 2);
  for (const auto byte : digest) {
    // Writes the high nibble first, so byte 0xA5 is written "a5".
    text += kHex[byte >> 4];
    text += kHex[byte & 0x0f];
  }
  return text;
}

}  // namespace morvantide
