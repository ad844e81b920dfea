#pragma once

#include <thread>

namespace morvantide::app {

// Reads the desktop's font configuration (fontconfig's files and caches) on a thread of its own
// from the moment it is made, while the toolkit starts and connects to the display: the window
// needs it for its first line of text, and the toolkit would otherwise read it on the window's
// thread after everything else. finish() waits for it; call it before anything lays out text.
// Were the toolkit to ask first, the configuration would be read twice, which costs time but
// changes nothing.
class FontConfigurationWarmUp {
 public:
  FontConfigurationWarmUp();
  FontConfigurationWarmUp(const FontConfigurationWarmUp&) = delete;
  FontConfigurationWarmUp& operator=(const FontConfigurationWarmUp&) = delete;

  void finish();

 private:
  std::jthread reader_;
};

}  // namespace morvantide::app
