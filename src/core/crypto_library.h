#pragma once

#include <openssl/evp.h>
#include <openssl/rand.h>

namespace morvantide {

// OpenSSL's libcrypto, opened the first time a digest or random bytes are asked for rather than
// with the program: most runs hash and shred nothing, and loading the library (it brings more
// relocations than the toolkit's widgets) would cost every start. Only the declarations of its
// headers are used; each function is looked up as the library opens. Thread-safe.
struct CryptoLibrary {
  // The opened library; none when it cannot be opened or lacks a function (each caller then
  // fails as it would on an error of the library's own).
  static const CryptoLibrary* get();

  decltype(&EVP_MD_fetch) mdFetch = nullptr;
  decltype(&EVP_MD_free) mdFree = nullptr;
  decltype(&EVP_MD_CTX_new) contextNew = nullptr;
  decltype(&EVP_MD_CTX_free) contextFree = nullptr;
  decltype(&EVP_DigestInit_ex2) digestInit = nullptr;
  decltype(&EVP_DigestUpdate) digestUpdate = nullptr;
  decltype(&EVP_DigestFinal_ex) digestFinal = nullptr;
  decltype(&RAND_bytes) randomBytes = nullptr;
};

}  // namespace morvantide
