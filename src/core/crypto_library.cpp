#include "core/crypto_library.h"

#include <dlfcn.h>
#include <openssl/opensslv.h>

#include <cstdio>
#include <optional>

namespace morvantide {
namespace {

#define MORVANTIDE_STRINGIFY_(x) #x
#define MORVANTIDE_STRINGIFY(x) MORVANTIDE_STRINGIFY_(x)
// The library the headers describe: the one of their version.
constexpr const char* kLibrary = "libcrypto.so." MORVANTIDE_STRINGIFY(OPENSSL_SHLIB_VERSION);

template <typename Function>
bool lookUp(void* library, const char* name, Function& function) {
  function = reinterpret_cast<Function>(::dlsym(library, name));
  return function != nullptr;
}

std::optional<CryptoLibrary> open() {
  // Never closed: its functions are used until the process ends.
  void* library = ::dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    std::fprintf(stderr, "%s could not be opened: %s\n", kLibrary, ::dlerror());
    return std::nullopt;
  }
  CryptoLibrary crypto;
  const bool found = lookUp(library, "EVP_MD_fetch", crypto.mdFetch) && lookUp(library, "EVP_MD_free", crypto.mdFree) &&
                     lookUp(library, "EVP_MD_CTX_new", crypto.contextNew) &&
                     lookUp(library, "EVP_MD_CTX_free", crypto.contextFree) &&
                     lookUp(library, "EVP_DigestInit_ex2", crypto.digestInit) &&
                     lookUp(library, "EVP_DigestUpdate", crypto.digestUpdate) &&
                     lookUp(library, "EVP_DigestFinal_ex", crypto.digestFinal) &&
                     lookUp(library, "RAND_bytes", crypto.randomBytes);
  if (!found) {
    std::fprintf(stderr, "%s lacks a function this program calls: %s\n", kLibrary, ::dlerror());
    return std::nullopt;
  }
  return crypto;
}

}  // namespace

const CryptoLibrary* CryptoLibrary::get() {
  static const std::optional<CryptoLibrary> library = open();
  return library ? &*library : nullptr;
}

}  // namespace morvantide
