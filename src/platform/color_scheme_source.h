#pragma once

#include <functional>
#include <optional>

namespace morvantide::platform {

// The colours the desktop asks applications for.
enum class ColorScheme { noPreference, dark, light };

// The desktop's colour preference, told at the start and at every change the user makes.
class ColorSchemeSource {
 public:
  // Called with the preference; none: no desktop service answered.
  using Listener = std::function<void(std::optional<ColorScheme>)>;

  virtual ~ColorSchemeSource() = default;

  // Asks for the preference without waiting for the answer and calls `listener` with it, then
  // again at each change the desktop announces. The calls come from the event loop of the thread
  // that called this, which therefore has one. Called once.
  virtual void watch(Listener listener) = 0;
};

}  // namespace morvantide::platform
