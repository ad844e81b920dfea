#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace morvantide::platform {

// What the info file of a Trash entry says (the [Trash Info] group of NAME.trashinfo).
struct TrashInfo {
  // The Path value, decoded: where the entry was before it was trashed, absolute or relative to
  // the top folder of its Trash's file system. None when missing or malformed (a bad escape, or
  // a NUL byte, which no path can hold).
  std::optional<std::string> path;
  // The DeletionDate value ("YYYY-MM-DDThh:mm:ss", local time); none when missing or malformed.
  std::optional<std::tm> deletionDate;
};

// The contents of an info file for an entry from `path` (absolute, or relative to the top
// folder) deleted at local time `deletedAt`.
std::string trashInfoContents(std::string_view path, const std::tm& deletedAt);

// What the [Trash Info] group of `contents` says; blank lines, comments, other groups and
// other keys are passed over.
TrashInfo parseTrashInfo(std::string_view contents);

// Every byte outside the unreserved set and "/" as %XX (RFC 2396, as the Trash's Path key asks).
std::string percentEncoded(std::string_view text);
// The bytes of %XX escapes; none when an escape is malformed.
std::optional<std::string> percentDecoded(std::string_view text);

}  // namespace morvantide::platform
