/*
 * Opens shared libraries with dlopen and looks their functions up with dlsym, writing the reason
 * to the standard error when either fails.
 */
#include "core/library_on_demand.h"

#include <dlfcn.h>

#include <cstdio>
#include <utility>

namespace morvantide {

std::optional<LibraryOnDemand> LibraryOnDemand::open(const char* soname) {
  // RTLD_NOW resolves every symbol while the library opens, so an unresolvable library fails here.
  void* handle = ::dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    std::fprintf(stderr, "%s could not be opened: %s\n", soname, ::dlerror());
    return std::nullopt;
  }
  return LibraryOnDemand(handle, soname);
}

void* LibraryOnDemand::symbol(const char* name) const {
  void* found = ::dlsym(handle_, name);
  if (found == nullptr) std::fprintf(stderr, "%s has no function %s\n", soname_.c_str(), name);
  return found;
}

}  // namespace morvantide
