#include "core/sha256.h"

#include <openssl/evp.h>

namespace morvantide {

struct Sha256::Algorithm {
  EVP_MD* digest = EVP_MD_fetch(nullptr, "SHA256", nullptr);
  EVP_MD_CTX* context = EVP_MD_CTX_new();
  bool failed = false;

  ~Algorithm() {
    EVP_MD_CTX_free(context);
    EVP_MD_free(digest);
  }
};

Sha256::Sha256() : algorithm_(std::make_unique<Algorithm>()) {}
Sha256::~Sha256() = default;
Sha256::Sha256(Sha256&&) noexcept = default;
Sha256& Sha256::operator=(Sha256&&) noexcept = default;

void Sha256::begin() {
  auto& a = *algorithm_;
  a.failed = a.digest == nullptr || a.context == nullptr || EVP_DigestInit_ex2(a.context, a.digest, nullptr) != 1;
}

void Sha256::add(std::span<const std::byte> bytes) {
  auto& a = *algorithm_;
  if (!a.failed && EVP_DigestUpdate(a.context, bytes.data(), bytes.size()) != 1) a.failed = true;
}

std::optional<Sha256::Digest> Sha256::end() {
  auto& a = *algorithm_;
  Digest value;
  unsigned int length = 0;
  if (a.failed || EVP_DigestFinal_ex(a.context, value.data(), &length) != 1 || length != value.size()) {
    return std::nullopt;
  }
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
    text += kHex[byte >> 4];
    text += kHex[byte & 0x0f];
  }
  return text;
}

}  // namespace morvantide
