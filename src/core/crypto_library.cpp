#include "core/crypto_library.h"

#include "core/library_on_demand.h"

namespace morvantide {

const CryptoLibrary* CryptoLibrary::get() {
  // The library the build found, by the name it is loaded by (the build sets it).
  return functionsOnDemand<CryptoLibrary>(
      MORVANTIDE_CRYPTO_LIBRARY, [](const LibraryOnDemand& library, CryptoLibrary& functions) {
        return library.lookUp("SHA256_Init", functions.sha256Init) &&
               library.lookUp("SHA256_Update", functions.sha256Update) &&
               library.lookUp("SHA256_Final", functions.sha256Final) &&
               library.lookUp("RAND_bytes", functions.randomBytes);
      });
}

}  // namespace morvantide
