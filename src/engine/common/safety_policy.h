#pragma once

#include <array>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/common/cleanable_item.h"
#include "engine/common/never_touch_list.h"
#include "platform/file_system.h"
#include "platform/resolved_folders.h"

namespace morvantide::engine {

// The one gate that decides whether a cleaning feature may move a path to the Trash, and the
// narrower rules of the uninstaller and the storage tools. Functions of standard paths; only the
// ...Location rules ask the file system, and only where links lead.
namespace SafetyPolicy {

// A path containing any of these is never touched, wherever it lies.
inline constexpr std::array<std::string_view, 6> neverTouchSubstrings{
    "/LaunchAgents", "/LaunchDaemons", "/Application Support/com.apple.TCC", ".app/", "/PreferencePanes", "/Extensions",
};

// True for a path (standard form) holding one of the never-touch substrings.
bool isNeverTouched(const std::filesystem::path& url);

// The shared cache and log folders, cleaned only with the system-wide flag.
inline constexpr std::array<std::string_view, 3> systemWideCleanRoots{
    "/Library/Caches", "/Library/Logs", "/Library/Logs/DiagnosticReports",
};

// True when a cleaning feature may move `url`: never for a path `neverTouch` protects;
// otherwise for a path strictly inside the home folder (never home itself, never /home/bob2 for
// /home/bob, nothing when home is "/"), inside the private temporary folder or that folder
// itself (see usableTemporaryFolder; none: no rule), or, with the flag, one of the system-wide
// roots or a path below one (component-wise).
bool isCleanablePath(const std::filesystem::path& url, const std::filesystem::path& home, bool includeSystemWide,
                     const std::optional<std::string>& temporaryDirectory, const NeverTouchList& neverTouch);
// isCleanablePath with the macOS layout's never-touch list.
bool isCleanablePath(const std::filesystem::path& url, const std::filesystem::path& home, bool includeSystemWide,
                     const std::optional<std::string>& temporaryDirectory);

// isCleanablePath for where the entry really lies: the same rules on the path with the links in
// its folders resolved, against the home and temporary folders resolved too. A link in the
// way (Library/Caches made a link to another disk) would otherwise let a move reach outside the
// folders the gate allows. This one asks `fs` to resolve the links.
bool isCleanableLocation(const platform::FileSystem& fs, const std::filesystem::path& url,
                         const std::filesystem::path& home, bool includeSystemWide,
                         const std::optional<std::string>& temporaryDirectory, const NeverTouchList& neverTouch);
// isCleanableLocation with the macOS layout's never-touch list.
bool isCleanableLocation(const platform::FileSystem& fs, const std::filesystem::path& url,
                         const std::filesystem::path& home, bool includeSystemWide,
                         const std::optional<std::string>& temporaryDirectory);

// The gate of isCleanableLocation for one scan or one clean: the home and temporary folders are
// resolved once, when it is made, so that each question resolves only the asked path's folders.
// What lies strictly inside one of the `elsewhere` folders (a cache folder the user keeps outside
// the home folder, as named and where it really lies; see BaseFolders::elsewhere) passes as what
// lies in the home folder does. With `folders` (the gate of one batch of moves), the folders of the
// paths asked about are resolved through it, each once; otherwise afresh at every question.
class CleanableArea {
 public:
  CleanableArea(const platform::FileSystem& fs, const std::filesystem::path& home, bool includeSystemWide,
                const std::optional<std::string>& temporaryDirectory, const NeverTouchList& neverTouch,
                std::vector<std::filesystem::path> elsewhere = {}, platform::ResolvedFolders* folders = nullptr);

  // isCleanableLocation: whether `url` may be listed for items, or moved.
  bool allows(const std::filesystem::path& url) const;
  // allows, and no protected place lies below `url`: whether it may be offered and moved whole.
  bool allowsWhole(const std::filesystem::path& url) const;
  // Whether a row's folder at `url` may be listed: allows, or `url` is one of the `elsewhere`
  // folders themselves, whose entries it offers (the folder itself never moves).
  bool allowsListing(const std::filesystem::path& url) const;
  // Where `url` really lies when allowsWhole says yes: the path to hand the Trash, so that the
  // move acts on the very place judged; none otherwise.
  std::optional<std::filesystem::path> wholeLocation(const std::filesystem::path& url) const;

 private:
  bool allows(const std::filesystem::path& url, const std::filesystem::path& physical) const;
  // isCleanablePath against `home` and `temporary`, or strictly inside a folder of elsewhere_.
  bool isInArea(const std::filesystem::path& path, const std::filesystem::path& home,
                const std::optional<std::string>& temporary) const;
  // physicalPath of `url`, through folders_ where there is one.
  std::filesystem::path physicalPath(const std::filesystem::path& url) const;

  const platform::FileSystem& fs_;
  platform::ResolvedFolders* folders_;
  std::filesystem::path home_;
  std::filesystem::path resolvedHome_;
  bool includeSystemWide_;
  std::optional<std::string> temporary_;
  std::optional<std::string> resolvedTemporary_;
  // No link leads to the home or the temporary folder: the area by name is the area by place.
  bool samePlaces_ = false;
  const NeverTouchList& neverTouch_;
  std::vector<std::filesystem::path> elsewhere_;
};

// isStorageContentPath for where the entry really lies (see isCleanableLocation).
bool isStorageContentLocation(const platform::FileSystem& fs, const std::filesystem::path& url,
                              const std::filesystem::path& home);
// isStorageContentLocation for a move, the folders resolved through `folders` (those of one batch
// of moves): also never a path `neverTouch` protects or that holds a protected place, by either
// name. Where `url` really lies when it may move: the path to hand the Trash, so that the move
// acts on the very place judged; none otherwise.
std::optional<std::filesystem::path> storageContentMove(platform::ResolvedFolders& folders,
                                                        const std::filesystem::path& url,
                                                        const std::filesystem::path& home,
                                                        const NeverTouchList& neverTouch);

// The private temporary folder (given with its trailing "/") in standard form, or none when the
// string cannot name one: absent, empty, relative, or the root, which would match everything.
std::optional<std::filesystem::path> usableTemporaryFolder(const std::optional<std::string>& temporaryDirectory);

// The folder whose applications the uninstaller may move.
inline constexpr std::string_view applicationsFolder = "/Applications";

// True for a path strictly inside the applications folder or strictly inside home (component-wise;
// neither folder counts when it is "/"), and never for a path that cleaning never touches.
bool isUninstallTarget(const std::filesystem::path& url, const std::filesystem::path& home,
                       const std::filesystem::path& applications = applicationsFolder);

// isUninstallTarget for where the entry really lies (see isCleanableLocation).
bool isUninstallLocation(const platform::FileSystem& fs, const std::filesystem::path& url,
                         const std::filesystem::path& home,
                         const std::filesystem::path& applications = applicationsFolder);
// isUninstallLocation for a move: where `url` really lies when it may move (the path to hand the
// Trash, so that the move acts on the very place judged); none otherwise.
std::optional<std::filesystem::path> uninstallMove(const platform::FileSystem& fs, const std::filesystem::path& url,
                                                   const std::filesystem::path& home,
                                                   const std::filesystem::path& applications = applicationsFolder);

// True when `url` names an entry directly in `folder`, a folder strictly inside home, where it
// really lies: no link on the way below home (a home reached through a link is the home), so
// that a folder made a link, to anywhere, hands nothing of where it leads to a rename or a move.
// The entry itself may be a link; it is changed as the link. Asks `fs` to resolve the links.
bool isEntryDirectlyIn(const platform::FileSystem& fs, const std::filesystem::path& url,
                       const std::filesystem::path& folder, const std::filesystem::path& home);

// True for a path strictly inside the home folder (nothing when home is "/").
bool isStorageContentPath(const std::filesystem::path& url, const std::filesystem::path& home);

// True for the names cache and caches in any letter case: folders that their apps rebuild, not
// storage worth listing. Only the name counts, not the folders above it: a home folder below one
// named cache is still the user's.
bool isCacheFolderName(std::string_view name);

}  // namespace SafetyPolicy

// Drops items modified within the last day when safe mode is on.
namespace SafeModeFilter {

inline constexpr std::chrono::duration<double> defaultSkipInterval{86'400.0};

// With `enabled`, keeps the items in which nothing was modified within `skipInterval` before
// `now`: the entry itself (not following links) and, for a folder, everything in it. The date the
// scan measured (newestModified) is used where there is one; otherwise the entry is read, and a
// folder walked. A folder of which a part could not be looked at (see TreeMeasure::seenWhole) is
// not known to be unchanged and is dropped; an item whose own date cannot be read is kept; order
// is kept. Without `enabled`, returns the list unchanged.
std::vector<CleanableItem> apply(const platform::FileSystem& fs, std::vector<CleanableItem> items, bool enabled,
                                 platform::SystemTime now,
                                 std::chrono::duration<double> skipInterval = defaultSkipInterval);

// True when safe mode keeps the item where it is at its move: something in the entry the scan
// showed (the entry itself included, at any depth) was modified since the scan measured it, or
// within `skipInterval` before `now`, or a part of it cannot be looked at now. Walks a folder
// whole. An entry that cannot be read itself holds nothing back: the move finds out whether it is
// still the one shown.
bool keepsAtClean(const platform::FileSystem& fs, const CleanableItem& item, platform::SystemTime now,
                  std::chrono::duration<double> skipInterval = defaultSkipInterval);

}  // namespace SafeModeFilter

}  // namespace morvantide::engine
