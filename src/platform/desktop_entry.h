#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace morvantide::platform {

// The keys of a desktop entry file (freedesktop Desktop Entry Specification) that tell what the
// entry starts and whether menus show it. Only the "[Desktop Entry]" group is read; localised
// keys ("Name[de]") and every other group are ignored.
struct DesktopEntry {
  std::string type;
  // The unlocalised name, string escapes decoded.
  std::string name;
  // The Exec line split into its arguments, program first; empty when there is none or its
  // quoting is broken.
  std::vector<std::string> exec;
  bool hidden = false;
  bool noDisplay = false;
  bool terminal = false;

  bool operator==(const DesktopEntry&) const = default;
};

// The entry of a desktop file's text; none when it has no "[Desktop Entry]" group.
std::optional<DesktopEntry> parseDesktopEntry(std::string_view text);

// An Exec value (its string escapes already decoded) split into arguments: blanks separate them,
// and a double-quoted argument may hold blanks and the escapes \" \` \$ \\. Field codes such as
// %f stay as they are. None when a quote is not closed.
std::optional<std::vector<std::string>> splitExec(std::string_view value);

}  // namespace morvantide::platform
