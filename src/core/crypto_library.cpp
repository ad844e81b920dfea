#include "core/crypto_library.h"

#include "core/library_on_demand.h"

namespace morvantide {

const CryptoLibrary* CryptoLibrary::get() {
  // The library the build found, by the name it is loaded by (the build sets it).
  return functionsOnDemand<CryptoLibrary>(
      MORVANTIDE_CRYPTO_LIBRARY, [](const LibraryOnDemand& library, CryptoLibrary& functions) {
        return library.lookUp("EVP_MD_fetch", functions.mdFetch) &&
               library.lookUp("EVP_MD_free", functions.mdFree) &&
               library.lookUp("EVP_MD_CTX_new", functions.contextNew) &&
               library.lookUp("EVP_MD_CTX_free", functions.contextFree) &&
               library.lookUp("EVP_DigestInit_ex2", functions.digestInit) &&
               library.lookUp("EVP_DigestUpdate", functions.digestUpdate) &&
               library.lookUp("EVP_DigestFinal_ex", functions.digestFinal) &&
               library.lookUp("RAND_bytes", functions.randomBytes);
      });
}

}  // namespace morvantide
