#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace morvantide::platform {

// The keys of a desktop entry file (freedesktop Desktop Entry Specification) that tell what the
// entry starts, how menus and sessions show it and whose it is. Only the "[Desktop Entry]" group
// is read; every other group is ignored.
struct DesktopEntry {
  std::string type;
  // The name, string escapes decoded: the Name[...] of the best locale asked for, else Name.
  std::string name;
  // The Exec line split into its arguments, program first, field codes still in; empty when
  // there is none or its quoting is broken.
  std::vector<std::string> exec;
  bool hidden = false;
  bool noDisplay = false;
  bool terminal = false;
  // A theme icon's name, or an icon file's absolute path.
  std::string icon;
  // The window class the program's windows carry.
  std::string startupWmClass;
  // The desktops ("GNOME", "KDE", ...) the entry is for, and those it is not for.
  std::vector<std::string> onlyShowIn;
  std::vector<std::string> notShowIn;
  // GNOME's switch of an autostart entry (X-GNOME-Autostart-enabled); none when absent.
  std::optional<bool> autostartEnabled;
  // The Flatpak application the entry belongs to (X-Flatpak); empty when none.
  std::string flatpak;

  bool operator==(const DesktopEntry&) const = default;
};

// The locale keys a locale's Name[...] may carry, best first, as the Desktop Entry rules match
// them: "de_DE.UTF-8@euro" gives de_DE@euro, de_DE, de@euro, de. None for "", "C" and "POSIX".
std::vector<std::string> localeKeys(std::string_view locale);

// The entry of a desktop file's text, its name in the first of `localeKeys` the file has; none
// when it has no "[Desktop Entry]" group.
std::optional<DesktopEntry> parseDesktopEntry(std::string_view text, const std::vector<std::string>& localeKeys = {});

// An Exec value (its string escapes already decoded) split into arguments: blanks separate them,
// and a double-quoted argument may hold blanks and the escapes \" \` \$ \\. Field codes such as
// %f stay as they are. None when a quote is not closed.
std::optional<std::vector<std::string>> splitExec(std::string_view value);

// Exec arguments with their field codes taken out: "%%" is "%", every other code ("%f", "%U",
// "%i", "%c", "%k" and the deprecated ones) is removed, and an argument that was nothing but
// codes is left out.
std::vector<std::string> withoutFieldCodes(const std::vector<std::string>& arguments);

// Whether an entry starts in a session of `desktops` (the names of $XDG_CURRENT_DESKTOP): not
// when it names one of them in NotShowIn, nor when it has an OnlyShowIn that names none of them.
bool showsIn(const DesktopEntry& entry, const std::vector<std::string>& desktops);

// `text` with `key` set to `value` in its "[Desktop Entry]" group: each line of that key (not its
// localised forms) gets the new value, or one line is added at the end of the group when it has
// none. Every other line stays as it was, byte for byte. None when the text has no such group or
// the value would start a line of its own.
std::optional<std::string> withDesktopEntryKey(std::string_view text, std::string_view key, std::string_view value);

}  // namespace morvantide::platform
