#pragma once

#include <filesystem>
#include <functional>
#include <stop_token>
#include <string_view>
#include <vector>

#include "engine/common/never_touch_list.h"
#include "engine/storage/scan_strategy.h"
#include "platform/file_system.h"

namespace morvantide::engine {

// The walk of the user's content folders that the large-file and duplicate searches share.
namespace ContentWalk {

// The folders a walk takes, in order, the home folder every file it hands out lies in, and the
// places it never enters.
struct ContentFolders {
  std::filesystem::path home;
  std::vector<std::filesystem::path> folders;
  // A folder whose path this protects as a place (NeverTouchList::isInsidePlace) is not walked.
  NeverTouchList neverTouch;

  // The content folders of the macOS layout in `home`.
  ContentFolders(const std::filesystem::path& home);  // NOLINT(google-explicit-constructor): tests walk a home
  ContentFolders(std::filesystem::path home, std::vector<std::filesystem::path> folders,
                 NeverTouchList neverTouch = {})
      : home(std::move(home)), folders(std::move(folders)), neverTouch(std::move(neverTouch)) {}
};

// How often the walk looks at the cancellation request: every this many entries.
inline constexpr int cancellationInterval = 200;

// A content folder as the walk takes it: the folder, and the folders below it that its walk
// leaves out because an earlier content folder's walk has been there already. A file system
// mounted below a content folder is a root of its own for the files the walk finds on it.
struct ContentRoot {
  std::filesystem::path path;
  std::vector<std::filesystem::path> leftOut;
  std::filesystem::path location;  // where it really lies: the links in its path resolved
  // The mount it lies on, as the walk found it: a file the walk finds on another lies on a file
  // system mounted below it.
  platform::MountIdentity mount = {};
  // True for the root of a file system mounted below a content folder: `path` is where the walk
  // entered it, and a move reaches its files only while `mount` is still mounted there.
  bool mountRoot = false;
};

// The content folders that exist (following a link at the folder itself) and that are no
// protected place by either name, in order. Loose files in home and every other folder of it
// are not content. A content
// folder may be a link into another one, or two may lead to the same folder; the walk still
// reaches each folder once, by the first content folder that leads there: a content folder that
// is an earlier one (the same location with the links resolved, or the same device and inode, as
// a second mount of it has) or that the walk of an earlier one reaches is left out, and the
// location of an earlier one inside a later one is left out of the later one's walk.
std::vector<ContentRoot> contentRoots(const platform::FileSystem& fs, const ContentFolders& content);

// Receives the files of the walk with their lstat status and the root they were found below: their
// content folder, or the root of the file system mounted below it that they lie on.
using Visitor = std::function<void(const std::filesystem::path& path, const platform::FileStatus& status,
                                   const ContentRoot& root)>;

// The file at `path`, found below `root` as `identity`, as a move must find it again: below the
// content folder where it really lies (or the root of its mount there, while it is that mount's),
// the very entry the walk met, unchanged since.
platform::ShownEntry shownEntry(const ContentRoot& root, const std::filesystem::path& path,
                                const platform::EntryIdentity& identity);

// Walks the content roots (contentRoots) in order, each depth-first with entries in name order,
// never following a link, and calls `visit` for every regular file strictly inside the home
// folder, once per file.
// Hidden entries are neither visited nor entered; an entry below a content folder named cache or
// caches in any letter case (SafetyPolicy::isCacheFolderName) is neither visited nor entered
// (the folders above the content folders do not count), and neither is a folder the never-touch
// list protects. `stop` is looked at before each root and every
// `cancellationInterval` entries met in a root (every entry that is not hidden counts). A file
// with several names (hard links: same device and inode) is visited under the first name
// walked only; a folder that two content folders lead to is walked once. Links, FIFOs, devices
// and folders are never visited. Returns false when it ended on cancellation.
//
// With `ScanStrategy::parallel` every content root is listed at once on several threads straight
// from the system's file system (`fs` is asked about the content folders themselves only) and
// visited in the same order with the same checks. `early.onLargeFileListed` (when set) then
// hears of every regular file of at least `early.largeFileSize` bytes as soon as the listing
// finds it, on a listing thread and in no particular order, files that the walk then passes over
// (a second name of a file, a file named cache) included.
//
// The walk enters file systems mounted below a content folder (another disk, or a folder of one
// bound there). A file on one is handed out with the root of its mount as its root, found by
// looking at the file's folders from the nearest up; where none of them is still the root of the
// mount the file lies on (it was taken away meanwhile), with its content folder, from which no
// move crosses into a mount. A mount that shows a protected place or a folder in one, by any path
// its disk's mounts give it (a folder of the home bound below a content folder), hands out none of
// its files.
struct LargeFileListedHandler {
  std::int64_t largeFileSize = 0;
  std::function<void(const std::filesystem::path& path, std::int64_t length)> onLargeFileListed;
};
bool forEachContentFile(const platform::FileSystem& fs, const ContentFolders& content, const Visitor& visit,
                        std::stop_token stop, ScanStrategy strategy = ScanStrategy::serial,
                        const LargeFileListedHandler& early = {});

}  // namespace ContentWalk

}  // namespace morvantide::engine
