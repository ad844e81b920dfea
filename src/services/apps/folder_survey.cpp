#include "services/apps/folder_survey.h"

#include <algorithm>
#include <cerrno>
#include <set>
#include <span>
#include <string>
#include <string_view>

#include "platform/tree_walker.h"
#include "services/apps/installed_app.h"

namespace morvantide::services {
namespace {

namespace fs = std::filesystem;

// What marks the user's own data, whichever program's folder it lies in: mailboxes (a Maildir's
// "cur" beside "new", mbox files and their summaries, a mail client's index of local folders),
// profiles, and key stores.
constexpr std::string_view kPersonalDataNames[] = {"profiles.ini", "prefs.js",  "key4.db",    "key3.db",
                                                   "cert9.db",     "cert8.db",  "pubring.kbx", "private-keys-v1.d",
                                                   "folders.db",   "id_rsa",    "id_ecdsa",   "id_ed25519"};
constexpr std::string_view kPersonalDataEndings[] = {".keyring", ".kdbx", ".kdb", ".p12", ".pfx", ".jks",
                                                     ".keystore", ".mbox", ".msf", ".eml"};
// What marks the user's own work, which an application unpacked into a folder never ships: a
// project under version control built in place, office documents, photos off a camera or a phone,
// and databases.
constexpr std::string_view kWorkNames[] = {".git", ".hg", ".svn", ".bzr", "_darcs", ".fslckout"};
constexpr std::string_view kWorkEndings[] = {
    ".odt", ".ods", ".odp", ".odg", ".rtf",  ".doc",  ".docx", ".xls", ".xlsx", ".ppt", ".pptx",
    ".jpg", ".jpeg", ".heic", ".heif", ".dng", ".cr2", ".cr3", ".nef", ".arw", ".raf", ".orf", ".rw2",
    ".db",  ".sqlite", ".sqlite3", ".odb", ".mdb", ".accdb"};

// Whether `name` (in lower case) is one of `names` or ends in one of `endings`: IMG_0001.JPG is a
// photo as much as img_0001.jpg.
bool isOneOf(std::string_view name, std::span<const std::string_view> names, std::span<const std::string_view> endings) {
  return std::find(names.begin(), names.end(), name) != names.end() ||
         std::any_of(endings.begin(), endings.end(), [&](std::string_view end) { return name.ends_with(end); });
}

}  // namespace

FolderContents surveyFolder(const platform::FileSystem& fs, const fs::path& folder, std::uint32_t user,
                            const std::function<bool(const FolderContents&)>& enough) {
  FolderContents met;
  const auto root = fs.status(folder, platform::FollowLinks::no);
  if (!root) {
    met.unreadable = root.error().code != ENOENT;
    return met;
  }
  if (root->type != platform::FileType::directory) return met;
  met.mount = root->mountRoot;
  met.otherOwner = root->owner != user;
  if (enough && enough(met)) return met;
  std::stop_source stop;
  const auto judged = [&] {
    if (enough && enough(met)) stop.request_stop();
  };
  // The folders holding a "cur" and those holding a "new": a folder in both is a Maildir.
  std::set<fs::path> withCur;
  std::set<fs::path> withNew;
  platform::walkTree(
      fs, folder,
      [&](const fs::path& path, const platform::FileStatus& status) {
        const auto name = lowerCase(path.filename().string());
        met.otherOwner = met.otherOwner || status.owner != user;
        met.personalData = met.personalData || isOneOf(name, kPersonalDataNames, kPersonalDataEndings);
        met.work = met.work || isOneOf(name, kWorkNames, kWorkEndings);
        auto action = platform::WalkAction::enter;
        if (status.type == platform::FileType::directory) {
          if (status.mountRoot) {
            // What another file system holds is not this folder's to judge, nor to move with it.
            met.mount = true;
            action = platform::WalkAction::skip;
          }
          if (name == "cur" || name == "new") {
            (name == "cur" ? withCur : withNew).insert(path.parent_path());
            met.personalData = met.personalData || (withCur.contains(path.parent_path()) &&
                                                    withNew.contains(path.parent_path()));
          }
        }
        judged();
        return action;
      },
      stop.get_token(),
      [&](const fs::path&, const Error& error) {
        met.unreadable = met.unreadable || error.code != ENOENT;
        judged();
      });
  return met;
}

}  // namespace morvantide::services
