#pragma once

// The plain SHA-256 calls hash with the very code the library's providers use (with the
// processor's SHA instructions where it has them) without loading its configuration and default
// provider, which would touch 2 MiB of the library's pages and a few milliseconds of every run
// that hashes; the header marks them as superseded, not as gone.
#ifndef OPENSSL_SUPPRESS_DEPRECATED
#define OPENSSL_SUPPRESS_DEPRECATED
#endif
#include <openssl/rand.h>
#include <openssl/sha.h>

namespace morvantide {

// OpenSSL's libcrypto, opened the first time a digest or random bytes are asked for rather than
// with the program: most runs hash and shred nothing, and loading the library (it brings more
// relocations than the toolkit's widgets) would cost every start. Only the declarations of its
// headers are used; each function is looked up as the library opens. Thread-safe.
struct CryptoLibrary {
  // The opened library; none when it cannot be opened or lacks a function (each caller then
  // fails as it would on an error of the library's own).
  static const CryptoLibrary* get();

  decltype(&SHA256_Init) sha256Init = nullptr;
  decltype(&SHA256_Update) sha256Update = nullptr;
  decltype(&SHA256_Final) sha256Final = nullptr;
  decltype(&RAND_bytes) randomBytes = nullptr;
};

}  // namespace morvantide
