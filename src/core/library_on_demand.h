#pragma once

#include <optional>
#include <string>
#include <utility>

namespace morvantide {

// A shared library opened while the program runs, the first time something needs it, rather than
// loaded with the program: a library that only some work uses then costs no start. Never closed:
// its functions are used until the process ends.
class LibraryOnDemand {
 public:
  // The library of this file name (its soname, e.g. "libsqlite3.so.0"); none, with a line on the
  // standard error, when it cannot be opened.
  static std::optional<LibraryOnDemand> open(const char* soname);

  // Sets `function` to the library's function `name`; false, with a line on the standard error,
  // when the library has none.
  template <typename Function>
  bool lookUp(const char* name, Function& function) const {
    function = reinterpret_cast<Function>(symbol(name));
    return function != nullptr;
  }

 private:
  LibraryOnDemand(void* handle, std::string soname) : handle_(handle), soname_(std::move(soname)) {}
  void* symbol(const char* name) const;

  void* handle_;
  std::string soname_;
};

// The functions `Functions` (a struct of function pointers) of the library `soname`, which
// `lookUp` fills from the opened library, false when one is missing: the library is opened by
// the first call, once for each `Functions`, and every later call answers the same. None when it
// cannot be opened or lacks a function. Thread-safe.
template <typename Functions>
const Functions* functionsOnDemand(const char* soname, bool (*lookUp)(const LibraryOnDemand&, Functions&)) {
  static const std::optional<Functions> functions = [&]() -> std::optional<Functions> {
    const auto library = LibraryOnDemand::open(soname);
    Functions found;
    if (!library || !lookUp(*library, found)) return std::nullopt;
    return found;
  }();
  return functions ? &*functions : nullptr;
}

}  // namespace morvantide
