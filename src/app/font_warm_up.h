#pragma once

#include <atomic>
#include <functional>
#include <semaphore>
#include <thread>

namespace morvantide::app {

// Prepares the fonts on a thread of its own from the moment it is made, while the window's thread
// starts the toolkit and builds the application: it reads the desktop's font configuration
// (fontconfig's files and caches) at once, and fills the toolkit's font database as soon as the
// toolkit exists. The window needs both for its first line of text and would otherwise do both on
// its own thread; should it ask before they are done, it waits for the database's lock instead of
// filling it twice.
class FontWarmUp {
 public:
  // `meanwhile` is work of the start's that needs neither the toolkit nor the fonts: the thread does
  // it once the configuration is read, while it waits for the toolkit, which takes far longer.
  explicit FontWarmUp(std::function<void()> meanwhile = {});
  FontWarmUp(const FontWarmUp&) = delete;
  FontWarmUp& operator=(const FontWarmUp&) = delete;
  ~FontWarmUp();

  // The QGuiApplication exists: the font database may be filled.
  void toolkitStarted();
  // Waits for the thread. Call before the QGuiApplication goes.
  void finish();

 private:
  std::binary_semaphore toolkitStarted_{0};
  std::atomic<bool> fillDatabase_{false};
  // Declared last: it starts once the members it waits on exist.
  std::jthread thread_;
};

}  // namespace morvantide::app
