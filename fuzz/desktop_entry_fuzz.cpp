// Desktop entries come from folders any program of the user's may write (autostart, menus,
// Flatpak exports): no entry may crash the reader or the writer of a switched entry.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/freedesktop/desktop_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace morvantide::platform;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  static const auto locales = localeKeys("de_DE.UTF-8@euro");
  if (const auto entry = parseDesktopEntry(text, locales)) {
    (void)withoutFieldCodes(entry->exec);
    (void)showsIn(*entry, {"GNOME", "KDE"});
    (void)splitExec(entry->name);
  }
  // A switched entry is still an entry, and switched.
  if (const auto switched = withDesktopEntryKey(text, "Hidden", "true")) {
    const auto entry = parseDesktopEntry(*switched, locales);
    if (!entry || !entry->hidden) std::abort();
  }
  return 0;
}
