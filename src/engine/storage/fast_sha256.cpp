#include "engine/storage/fast_sha256.h"

#include <openssl/evp.h>

#include "engine/storage/duplicate_finder.h"

namespace morvantide::engine {

struct FastSha256::Algorithm {
  EVP_MD* digest = EVP_MD_fetch(nullptr, "SHA256", nullptr);
  EVP_MD_CTX* context = EVP_MD_CTX_new();

  ~Algorithm() {
    EVP_MD_CTX_free(context);
    EVP_MD_free(digest);
  }
  bool start() { return digest != nullptr && context != nullptr && EVP_DigestInit_ex2(context, digest, nullptr) == 1; }
  std::optional<Digest> finish() {
    Digest value;
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(context, value.data(), &length) != 1 || length != value.size()) return std::nullopt;
    return value;
  }
};

// The buffer is left uninitialised on purpose: a page that no read reaches is never touched.
FastSha256::FastSha256(std::size_t bufferBytes)
    : algorithm_(std::make_unique<Algorithm>()), buffer_(new std::byte[bufferBytes]), bufferBytes_(bufferBytes) {}

FastSha256::~FastSha256() = default;

std::optional<FastSha256::Digest> FastSha256::digestOf(platform::ReadableFile& file, std::stop_token stop) {
  if (!algorithm_->start()) return std::nullopt;
  std::int64_t offset = 0;
  for (;;) {
    auto read = file.readAt(offset, buffer());
    if (!read) return std::nullopt;  // a read error mid-file: no digest rather than a wrong one
    if (*read == 0) break;
    if (EVP_DigestUpdate(algorithm_->context, buffer_.get(), *read) != 1) return std::nullopt;
    offset += static_cast<std::int64_t>(*read);
    if (stop.stop_requested()) return std::nullopt;
  }
  return algorithm_->finish();
}

std::optional<FastSha256::Digest> FastSha256::digestOf(std::span<const std::byte> bytes) {
  if (!algorithm_->start() || EVP_DigestUpdate(algorithm_->context, bytes.data(), bytes.size()) != 1) {
    return std::nullopt;
  }
  return algorithm_->finish();
}

std::string FastSha256::hex(const Digest& digest) {
  return DuplicateFinder::hexDigest(digest.data(), static_cast<unsigned int>(digest.size()));
}

}  // namespace morvantide::engine
