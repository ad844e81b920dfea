#pragma once

#include <QString>

#include <span>
#include <string>
#include <string_view>

namespace morvantide::app {

// What the application says of updates in place of texts about signed or automatic installs,
// which the package manager does here.
inline constexpr std::string_view kPackageManagerUpdateNote =
    "Morvantide tells you when a new version is available; your package manager installs it.";

// What the application says in place of the offer to open the Full Disk Access pane, which this
// desktop does not have.
inline constexpr std::string_view kFullDiskAccessNote =
    "Linux has no Full Disk Access setting to open. Morvantide reads only what your user account may "
    "read, and its scans leave the shared system caches out.";

// What the Privacy screen says of what Morvantide itself reads.
inline constexpr std::string_view kOwnAccessNote =
    "Morvantide asks for no permission of its own: it reads only what your user account may read, and its "
    "scans leave the shared system caches out.";

// What Settings says of its scope where the system has no Full Disk Access to grant, in place of
// that section.
inline constexpr std::string_view kFullDiskAccessOnLinux =
    "Morvantide reads what your account can read. It cleans your home folder and your private temporary folder, "
    "never the system's shared caches and logs or other users' files.";

// One replacement of a term that names a thing of another desktop by what stands for it here.
struct PlatformTerm {
  std::string_view term;
  std::string_view replacement;
};

// The replacements, the more specific before the more general ones.
std::span<const PlatformTerm> platformTerms();

// `text` with every term of the table replaced where it stands as whole words. The section
// names that merely contain a term ("Duplicate Finder", "Large File Finder") are kept. Every
// other character, "—" and "…" included, stays as written.
std::string adaptToPlatform(std::string_view text);

// adaptToPlatform's text as the screens show it.
QString platformText(std::string_view text);

}  // namespace morvantide::app
