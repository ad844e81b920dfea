#include "services/apps/folder_survey.h"

#include <algorithm>
#include <cerrno>
#include <span>
#include <string>
#include <string_view>

#include "engine/common/kept_files.h"
#include "platform/tree_walker.h"
#include "services/apps/installed_app.h"

namespace morvantide::services {
namespace {

namespace fs = std::filesystem;

// Where an application keeps what it ships, which may be of any kind a user keeps too: its
// manuals, help and licences, icons and pictures, shared data, resources and libraries.
constexpr std::string_view kShippedFolders[] = {"doc",       "docs", "help",  "icons", "share",   "resources",
                                                "lib",       "lib64", "legal", "license", "licenses"};
// What an application leaves at its top beside its program: read-mes, licences, install and
// release notes.
constexpr std::string_view kShippedNotes[] = {"readme",  "read-me", "read_me", "license",     "licence",
                                              "copying", "notice",  "install", "changelog",   "changes",
                                              "news",    "authors", "credits", "third-party", "thirdparty",
                                              "third_party", "build", "version", "release"};

// True when the entry at `relative` below an application's folder lies where the application
// keeps what it ships, or is one of the notes at its top.
bool isShipped(const fs::path& relative) {
  const auto among = [](std::span<const std::string_view> names, const std::string& name) {
    // The note's word, then the end of the name or a separator: "install-linux-tar.txt", never
    // "newsletter.pdf".
    return std::any_of(names.begin(), names.end(), [&](std::string_view known) {
      return name.starts_with(known) &&
             (name.size() == known.size() || std::string_view(".-_ ").find(name[known.size()]) != std::string_view::npos);
    });
  };
  const auto last = std::prev(relative.end());
  if (last == relative.begin()) return among(kShippedNotes, lowerCase(last->string()));
  return std::any_of(relative.begin(), last, [](const fs::path& part) {
    const auto name = lowerCase(part.string());
    return std::find(std::begin(kShippedFolders), std::end(kShippedFolders), name) != std::end(kShippedFolders);
  });
}

// What the entry at `relative` below the folder is of what a user keeps: their mail, profiles or
// key stores, contacts and calendars, or their work, which an application never ships: a project
// under version control, documents and texts, databases, archives, artwork, photos and a camera's
// originals (but what lies where an application keeps what it ships).
void judge(const fs::path& relative, FolderContents& met) {
  const auto kind = engine::keptKind(relative.filename().native());
  if (!kind) return;
  if (*kind == engine::KeptKind::personalData) {
    met.personalData = true;
  } else if (*kind == engine::KeptKind::versionControl || !isShipped(relative)) {
    met.work = true;
  }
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
  engine::MaildirSpotter maildirs;
  platform::walkTree(
      fs, folder,
      [&](const fs::path& path, const platform::FileStatus& status) {
        met.otherOwner = met.otherOwner || status.owner != user;
        judge(path.lexically_relative(folder), met);
        auto action = platform::WalkAction::enter;
        if (status.type == platform::FileType::directory) {
          if (status.mountRoot) {
            // What another file system holds is not this folder's to judge, nor to move with it.
            met.mount = true;
            action = platform::WalkAction::skip;
          }
          met.personalData = maildirs.meets(path) || met.personalData;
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
