#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>

#include "platform/file_system.h"

namespace morvantide::services {

// What a walk of everything below a folder met that tells whether the folder is an application's
// alone or holds what the user keeps.
struct FolderContents {
  // A file system mounted in it, a bind mount of a folder of the same disk included; not entered.
  bool mount = false;
  // A folder it could not list or an entry it could not look at: what they hold is unknown.
  bool unreadable = false;
  // An entry, the folder itself included, that another user owns.
  bool otherOwner = false;
  // The user's mail (a Maildir, mbox files and their summaries, a mail client's index of its local
  // folders), a profile, or a key store (key rings, password databases, NSS and GnuPG key stores,
  // ssh keys, certificates with their keys).
  bool personalData = false;
  // The user's work, which an application never ships: version control, documents and texts,
  // databases, archives, photos, but for what lies where an application keeps what it ships (its
  // doc/, help/, icons/, share/, resources/ and library folders, the read-mes and licences at its
  // top).
  bool work = false;

  // True when it may hold the user's mail, a profile or a key store: it met one, or a part it
  // could not look into.
  bool mayHoldPersonalData() const { return personalData || unreadable || mount; }
  // True when it met only the user's own files, none of a kind the user keeps: what an
  // application unpacked into a folder of its own holds.
  bool holdsOnlyAnApplication() const { return !(mount || unreadable || otherOwner || personalData || work); }
};

// Walks everything below `folder` with no depth limit, never following a link (a `folder` that is
// a link holds nothing) nor entering a mount, and says what it met; `user` is the id that owns the
// user's files. It stops as soon as `enough` holds of what it met so far. An entry gone while it
// walks held nothing.
FolderContents surveyFolder(const platform::FileSystem& fs, const std::filesystem::path& folder, std::uint32_t user,
                            const std::function<bool(const FolderContents&)>& enough = {});

}  // namespace morvantide::services
