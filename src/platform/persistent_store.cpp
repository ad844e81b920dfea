#include "platform/persistent_store.h"

namespace morvantide::platform {

std::filesystem::path persistentStoreFile(const Environment& env, std::string_view name) {
  return env.dataHome() / "morvantide" / (std::string(name) + ".sqlite");
}

}  // namespace morvantide::platform
