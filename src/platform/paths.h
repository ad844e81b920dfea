#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace morvantide::platform {

// The standard form of a path: absolute (relative paths are taken from the working folder),
// "." and ".." resolved lexically, repeated separators collapsed, and no trailing separator
// (except for the root "/" itself). Symbolic links are not resolved.
std::filesystem::path standardPath(const std::filesystem::path& path);

// standardPath(path) as text, without building the path's components.
std::string standardPathText(const std::filesystem::path& path);

// True when `child` lies strictly below `folder`, compared component by component on the
// standard forms: /home/bob2/x is not inside /home/bob, and a folder is not inside itself.
bool isStrictlyInside(const std::filesystem::path& child, const std::filesystem::path& folder);

// True when `path` is `folder` itself or lies below it (component-wise).
bool isSameOrInside(const std::filesystem::path& path, const std::filesystem::path& folder);
// isSameOrInside for two paths already in standard form, as text: nothing is copied.
bool isSameOrInsideText(std::string_view path, std::string_view folder);

// True for a name that begins with a dot: hidden from listings.
bool isHiddenName(std::string_view name);

// The last component of a path after making it standard ("" only for "/").
std::string lastComponent(const std::filesystem::path& path);

}  // namespace morvantide::platform
