/*
 * Computes SHA-256 through OpenSSL's EVP interface, with one fetched algorithm and one context per
 * hasher reused for every digest. A failed flag carries any error from begin or add through to
 * end, which then gives no digest.
 */
#include "engine/storage/fast_sha256.h"

#include <openssl/evp.h>

#include "engine/storage/duplicate_finder.h"

namespace morvantide::engine {

struct FastSha256::Algorithm {
  EVP_MD* digest = EVP_MD_fetch(nullptr, "SHA256", nullptr);
  EVP_MD_CTX* context = EVP_MD_CTX_new();
  bool failed = false;

  ~Algorithm() {
    EVP_MD_CTX_free(context);
    EVP_MD_free(digest);
  }
};

FastSha256::FastSha256(std::size_t bufferBytes) : algorithm_(std::make_unique<Algorithm>()), buffer_(bufferBytes) {}

FastSha256::~FastSha256() = default;

void FastSha256::begin() {
  auto& a = *algorithm_;
  // begin clears any earlier failure, so each digest starts afresh; a failed fetch or context
  // allocation makes every digest fail.
  a.failed = a.digest == nullptr || a.context == nullptr || EVP_DigestInit_ex2(a.context, a.digest, nullptr) != 1;
}

void FastSha256::add(std::span<const std::byte> bytes) {
  auto& a = *algorithm_;
  if (!a.failed && EVP_DigestUpdate(a.context, bytes.data(), bytes.size()) != 1) a.failed = true;
}

std::optional<FastSha256::Digest> FastSha256::end() {
  auto& a = *algorithm_;
  Digest value;
  unsigned int length = 0;
  // A digest whose length is not 32 bytes counts as a failure too.
  if (a.failed || EVP_DigestFinal_ex(a.context, value.data(), &length) != 1 || length != value.size()) {
    return std::nullopt;
  }
  return value;
}

std::optional<FastSha256::Digest> FastSha256::digestOf(platform::ReadableFile& file, std::stop_token stop) {
  begin();
  std::int64_t offset = 0;
  for (;;) {
    auto read = file.readAt(offset, buffer());
    if (!read) return std::nullopt;  // a read error mid-file: no digest rather than a wrong one
    // Only a read of zero bytes ends the loop, so a short last piece is followed by one more read
    // before the digest ends.
    if (*read == 0) break;
    add(buffer().first(*read));
    offset += static_cast<std::int64_t>(*read);
    if (stop.stop_requested()) return std::nullopt;
  }
  return end();
}

std::optional<FastSha256::Digest> FastSha256::digestOf(std::span<const std::byte> bytes) {
  begin();
  add(bytes);
  return end();
}

std::string FastSha256::hex(const Digest& digest) {
  return DuplicateFinder::hexDigest(digest.data(), static_cast<unsigned int>(digest.size()));
}

}  // namespace morvantide::engine
