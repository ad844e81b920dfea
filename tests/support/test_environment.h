#pragma once

#include <cstdlib>
#include <ctime>

namespace morvantide::testing {

// The environment every test runs in, whoever starts the binary: calendar arithmetic in one
// fixed zone, windows drawn offscreen, and a private runtime folder of the build's own.
inline void setTestEnvironment() {
  if (std::getenv("TZ") == nullptr) ::setenv("TZ", "Europe/Berlin", 1);
  ::tzset();
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
#ifdef MORVANTIDE_TEST_RUNTIME_DIR
  ::setenv("XDG_RUNTIME_DIR", MORVANTIDE_TEST_RUNTIME_DIR, 1);
#endif
}

}  // namespace morvantide::testing
