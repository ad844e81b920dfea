#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/uuid.h"
#include "platform/file_system.h"

namespace morvantide::services {

// What a bundle's executable is built for: arm64 (Apple silicon, aarch64), x86-64 (Intel), both.
enum class AppArchitecture { appleSilicon, intel, universal, unknown };

// Who installed an application, which decides what an uninstall may move of it.
enum class AppKind {
  bundle,    // a Mac's application bundle: moved whole
  package,   // a Debian package's: removed by the package manager, never moved
  flatpak,   // a Flatpak: removed by flatpak, never moved
  appImage,  // an AppImage file of the user's: moved
  own,       // a program of the user's own, with its desktop entry: moved
  system,    // installed for every user by other means: never moved
};

// One application as listed. Every listing gives every app a fresh id, and apps compare by id
// alone.
struct InstalledApp {
  Uuid id = Uuid::random();
  // The bundle; on Linux the program file (the AppImage itself), the folder under the home that
  // holds the application alone (~/opt/editor for ~/opt/editor/bin/editor), a Flatpak's folder,
  // or the desktop entry when its program is nowhere to be found.
  std::filesystem::path url;
  // From the bundle's Info.plist; on Linux the desktop-file id without ".desktop". None when
  // the bundle cannot be read or declares none.
  std::optional<std::string> bundleIdentifier;
  // The allocated size of the whole bundle, a package's installed size, a Flatpak's, the
  // program file's; none where it cannot be known.
  std::optional<std::int64_t> sizeBytes;
  // When the bundle folder's contents, or the program file, were last read; none when that
  // cannot be read or the file system does not record it.
  std::optional<platform::SystemTime> lastOpenedDate;
  AppArchitecture architecture = AppArchitecture::unknown;
  AppKind kind = AppKind::bundle;
  // The name the desktop entry gives, in the user's language; empty for a bundle.
  std::string displayName;
  // The entry's icon: a theme icon's name, or the file of an icon named by its path.
  std::string iconName;
  std::string iconData;
  // Whether the uninstall moves `url` itself (a bundle, an AppImage or program of the user's).
  bool movable = true;
  // What the listing found at `url`, in the folder that holds it where that really lies: the
  // uninstall moves that very entry or nothing. None for an app no listing found.
  std::optional<platform::ShownEntry> shown;
  // How the application itself is removed where the uninstall may not move it: the package
  // manager's command, shown, never run.
  std::optional<std::string> removalCommand;
  // The names its leftovers in the XDG base folders may carry: none that another application
  // also claims.
  std::vector<std::string> traceNames;
  // Its desktop entry where it is the user's own file, which goes with it.
  std::optional<std::filesystem::path> userEntry;
  // A Flatpak's application id, whose ~/.var/app folder holds its data.
  std::optional<std::string> flatpakId;

  InstalledApp(std::filesystem::path url, std::optional<std::string> bundleIdentifier,
               std::optional<std::int64_t> sizeBytes, std::optional<platform::SystemTime> lastOpenedDate,
               AppArchitecture architecture)
      : url(std::move(url)),
        bundleIdentifier(std::move(bundleIdentifier)),
        sizeBytes(sizeBytes),
        lastOpenedDate(lastOpenedDate),
        architecture(architecture) {}

  // The desktop entry's name; for a bundle its name without the extension: Maps.app gives "Maps".
  std::string name() const;

  bool operator==(const InstalledApp& other) const { return id == other.id; }
};

// Whether a name from a file anyone can write can be put into a path as one entry's name: not
// empty, no leading dot, nothing besides letters, digits, '.', '-' and '_'.
bool isPlainName(std::string_view name);
// `text` with its ASCII letters in lower case, to compare names written in different cases.
std::string lowerCase(std::string text);
// What "/usr/bin/file -b" says a program is built for: arm64 or aarch64, x86_64, x86-64 or
// Intel 80386, both, or neither.
AppArchitecture architectureOf(std::string_view fileDescription);

}  // namespace morvantide::services

template <>
struct std::hash<morvantide::services::InstalledApp> {
  std::size_t operator()(const morvantide::services::InstalledApp& app) const noexcept {
    return std::hash<morvantide::Uuid>{}(app.id);
  }
};
