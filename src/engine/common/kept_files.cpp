/*
 * Sorts entry names into the kinds of file a user keeps, by whole name or by ending and whatever
 * their case, then uses that sorting to judge folders. mayHoldKept walks a tree and stops at the
 * first kept name, mount or Maildir, or at any error other than a vanished entry. MaildirSpotter
 * gathers the parents of "cur" and "new" folders across calls, so one spotter must see every
 * folder of one walk. liesInWorkingTree climbs from a path toward its top, asking each folder for
 * a version-control entry.
 */
#include "engine/common/kept_files.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstddef>

#include "platform/paths.h"
#include "platform/tree_walker.h"

namespace morvantide::engine {
namespace {

namespace fs = std::filesystem;

struct KindNames {
  KeptKind kind;
  std::initializer_list<std::string_view> names;    // whole names, as programs write them
  std::initializer_list<std::string_view> endings;  // how names end, in lower case
};

// Our own reading of what each kind is called. Case does not matter: IMG_0001.JPG is a photo as
// much as img_0001.jpg.
const std::array<KindNames, 9> kKinds{{
    {KeptKind::versionControl, {".git", ".hg", ".svn", ".bzr", "_darcs", ".fslckout", "_FOSSIL_"}, {}},
    // Profiles, key stores and keys, and what was encrypted or signed with them; mail: mbox files
    // and their summaries, saved messages, a mail client's index of its local folders; contacts
    // and calendars.
    {KeptKind::personalData,
     {"profiles.ini", "prefs.js", "key4.db", "key3.db", "cert9.db", "cert8.db", "pubring.kbx", "private-keys-v1.d",
      "folders.db", "id_rsa", "id_dsa", "id_ecdsa", "id_ed25519"},
     {".keyring", ".kdbx", ".kdb", ".p12", ".pfx", ".jks", ".keystore", ".gpg", ".pgp", ".asc", ".mbox", ".msf", ".eml",
      ".vcf", ".ics"}},
    {KeptKind::database, {}, {".db", ".sqlite", ".sqlite3", ".odb", ".mdb", ".accdb"}},
    {KeptKind::document,
     {},
     {".pdf", ".odt", ".ods", ".odp", ".odg", ".rtf", ".doc", ".docx", ".xls", ".xlsx", ".ppt", ".pptx", ".epub",
      ".ipynb"}},
    {KeptKind::textSource,
     {},
     {".tex", ".bib", ".md", ".markdown", ".txt", ".csv", ".tsv", ".rst", ".org", ".adoc", ".ledger", ".beancount"}},
    {KeptKind::archive,
     {},
     {".zip", ".7z", ".rar", ".tar", ".tgz", ".tbz2", ".txz", ".tar.gz", ".tar.bz2", ".tar.xz", ".tar.zst", ".iso"}},
    {KeptKind::artwork, {}, {".blend", ".psd", ".xcf", ".kra", ".ora"}},
    {KeptKind::cameraOriginal,
     {},
     {".heic", ".heif", ".dng", ".cr2", ".cr3", ".nef", ".nrw", ".arw", ".raf", ".orf", ".rw2", ".pef", ".srw"}},
    {KeptKind::photo, {}, {".jpg", ".jpeg"}},
}};

// True when `text` ends in `end` (in lower case), whatever the case of `text`.
bool endsWithAnyCase(std::string_view text, std::string_view end) {
  // Needed before stepping back end.size() from text.end(), which would otherwise point before the
  // start.
  if (text.size() < end.size()) return false;
  return std::equal(end.begin(), end.end(), text.end() - static_cast<std::ptrdiff_t>(end.size()),
                    [](char lower, char c) { return lower == std::tolower(static_cast<unsigned char>(c)); });
}

bool equalsAnyCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// True when the folder `folder` holds an entry that makes it a working tree's top.
bool holdsWorkingTree(const platform::FileSystem& fs, const fs::path& folder) {
  // Relies on versionControl being the first row of kKinds.
  const auto& names = kKinds[0].names;
  return std::any_of(names.begin(), names.end(), [&](std::string_view name) {
    const auto status = fs.status(folder / name, platform::FollowLinks::no);
    // Any failure but "not found" (a denied permission, say) counts as a working tree being there,
    // so doubt is treated as a tree.
    return status.ok() || status.error().code != ENOENT;
  });
}

}  // namespace

std::optional<KeptKind> keptKind(std::string_view name) {
  // Rows are tried in order and the first match wins: "key4.db" is personalData, not database,
  // because its whole name is found before the ".db" ending.
  for (const auto& [kind, names, endings] : kKinds) {
    if (std::any_of(names.begin(), names.end(), [&](std::string_view whole) { return equalsAnyCase(whole, name); }) ||
        std::any_of(endings.begin(), endings.end(), [&](std::string_view end) {
          // ".zip" alone is a hidden file's name, not an archive.
          return name.size() > end.size() && endsWithAnyCase(name, end);
        })) {
      return kind;
    }
  }
  return std::nullopt;
}

bool MaildirSpotter::meets(const fs::path& folder) {
  // Works on the folder's last component only, so "/m/Cur" is noted under the parent "/m".
  const auto name = folder.filename().native();
  const bool cur = equalsAnyCase(name, "cur");
  if (!cur && !equalsAnyCase(name, "new")) return false;
  const auto parent = folder.parent_path();
  (cur ? withCur_ : withNew_).insert(parent);
  // Order does not matter: after meets("/m/new") then meets("/m/cur"), the second call returns
  // true.
  return withCur_.contains(parent) && withNew_.contains(parent);
}

bool MaildirSpotter::isMaildir(const platform::FileSystem& fs, const fs::path& folder) {
  const auto entries = fs.list(folder);
  if (!entries) return false;
  MaildirSpotter spotter;
  return std::any_of(entries->begin(), entries->end(), [&](const platform::DirectoryEntry& entry) {
    // Names are checked first so that only "cur" and "new" cost a status call.
    if (!equalsAnyCase(entry.name, "cur") && !equalsAnyCase(entry.name, "new")) return false;
    auto type = entry.type;
    // The listing may leave the type unknown. If the status call also fails, the type stays empty
    // and the entry does not count.
    if (!type) {
      if (const auto status = fs.status(folder / entry.name, platform::FollowLinks::no)) type = status->type;
    }
    return type == platform::FileType::directory && spotter.meets(folder / entry.name);
  });
}

bool mayHoldKept(const platform::FileSystem& fs, const fs::path& folder, KeptKinds kinds, std::stop_token stop) {
  const auto root = fs.status(folder, platform::FollowLinks::no);
  // A root that cannot be looked at for any reason but being gone may hold anything.
  if (!root) return root.error().code != ENOENT;
  if (root->type != platform::FileType::directory) return false;
  bool found = false;
  MaildirSpotter maildirs;
  const bool mail = kinds.contains(KeptKind::personalData);
  // A stop source of its own lets a find end the walk without touching the caller's token, while a
  // stop the caller asks for is still passed on to it.
  std::stop_source enough;
  std::stop_callback forward(stop, [&] { enough.request_stop(); });
  const bool whole = platform::walkTree(
      fs, folder,
      [&](const fs::path& path, const platform::FileStatus& status) {
        const auto kind = keptKind(path.filename().native());
        const bool folder = status.type == platform::FileType::directory;
        // A mount root counts as a find because the walk never enters it.
        if ((kind && kinds.contains(*kind)) || (folder && (status.mountRoot || (mail && maildirs.meets(path))))) {
          found = true;
          enough.request_stop();
          // Nothing below a found entry needs looking at, and the stop ends the walk.
          return platform::WalkAction::skip;
        }
        return platform::WalkAction::enter;
      },
      enough.get_token(),
      [&](const fs::path&, const Error& error) {
        // Entries that vanish during the walk are ignored; any other error leaves the contents
        // unknown.
        if (error.code != ENOENT) {
          found = true;
          enough.request_stop();
        }
      });
  // An incomplete walk, including one the caller stopped, also answers true.
  return found || !whole;
}

bool liesInWorkingTree(const platform::FileSystem& fs, const fs::path& path, const fs::path& top) {
  // Both ends are made standard so that the equality test can end the climb.
  const auto last = platform::standardPath(top);
  for (auto folder = platform::standardPath(path);; folder = folder.parent_path()) {
    if (holdsWorkingTree(fs, folder)) return true;
    // Tests the folder before checking whether to stop, so `top` itself, or "/", is asked too.
    if (folder == last || folder == folder.root_path()) return false;
  }
}

}  // namespace morvantide::engine
