#pragma once

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <set>
#include <stop_token>
#include <string_view>

#include "platform/file_system.h"

namespace morvantide::engine {

// The kinds of file a user keeps, which no cache holds and no application brings along. What a
// rule that guesses (a cache found by its shape, a cache folder outside the home, an application's
// folder) may take is judged by them, each rule asking of the kinds that matter to it.
enum class KeptKind : std::uint8_t {
  versionControl,  // a working tree's own folder or file: tracked files lie around it
  personalData,    // mail (a Maildir is told by its folders: see MaildirSpotter), profiles, key stores,
                   // keys and what they encrypt, contacts and calendars
  database,        // what an application keeps its records in
  document,        // office documents, spreadsheets, presentations, PDF files, e-books, notebooks
  textSource,      // texts written by hand: TeX, Markdown, plain text, tables as text, account books
  archive,         // archives and disk images: backups, downloads kept
  artwork,         // what painting, photo-editing and 3D programs save a work in
  cameraOriginal,  // what a camera or a phone takes: raw files, HEIC and HEIF
  photo,           // pictures as caches keep them too (covers, avatars, thumbnails) and as cameras save them
};

// A set of kinds.
class KeptKinds {
 public:
  constexpr KeptKinds(std::initializer_list<KeptKind> kinds) {
    for (const auto kind : kinds) bits_ |= bit(kind);
  }
  constexpr bool contains(KeptKind kind) const { return (bits_ & bit(kind)) != 0; }

 private:
  static constexpr std::uint32_t bit(KeptKind kind) { return std::uint32_t{1} << static_cast<unsigned>(kind); }
  std::uint32_t bits_ = 0;
};

// What a cache that no row names may never hold nor lie beside: a user's work, records and keys,
// and a camera's originals. Pictures as any program writes them are not among them: caches are
// full of covers, avatars and thumbnails.
inline constexpr KeptKinds kNoCacheHolds{KeptKind::versionControl, KeptKind::personalData, KeptKind::database,
                                         KeptKind::document,       KeptKind::textSource,   KeptKind::archive,
                                         KeptKind::artwork,        KeptKind::cameraOriginal};

// The kind of the entry named `name`, by its name alone and whatever its case; none for a name
// that tells of no kind a user keeps.
std::optional<KeptKind> keptKind(std::string_view name);

// Tells the Maildirs among the folders a walk meets: a folder holding both a "cur" and a "new"
// folder (whatever their case) is one. "tmp" is not asked for: programs that deliver no mail
// themselves leave it out, and some empty it away.
class MaildirSpotter {
 public:
  // Notes the folder `folder` met by the walk; true when its parent, with what was met before, is
  // a Maildir.
  bool meets(const std::filesystem::path& folder);

  // True when the folder `folder` is a Maildir.
  static bool isMaildir(const platform::FileSystem& fs, const std::filesystem::path& folder);

 private:
  std::set<std::filesystem::path> withCur_;
  std::set<std::filesystem::path> withNew_;
};

// True when anything below `folder` (at any depth, never through a link nor into a mount) is named
// as one of `kinds` is, or is a Maildir while `kinds` holds personal data, or when a part of it could not be looked at (a folder that cannot be
// listed, a mount inside, a stop asked for): what it holds is then not known to be none of them.
// False for a `folder` that is no folder or is gone.
bool mayHoldKept(const platform::FileSystem& fs, const std::filesystem::path& folder, KeptKinds kinds,
                 std::stop_token stop = {});

// True when `path`, or a folder holding it up to `top` and `top` itself (up to "/" for a path that
// does not lie in `top`), holds a working tree's own folder or file: the tree's tracked files may
// lie anywhere below it.
bool liesInWorkingTree(const platform::FileSystem& fs, const std::filesystem::path& path,
                       const std::filesystem::path& top);

}  // namespace morvantide::engine
