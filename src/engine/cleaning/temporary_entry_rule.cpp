#include "engine/cleaning/temporary_entry_rule.h"

namespace morvantide::engine::TemporaryEntryRule {
namespace {

bool isIdleNode(const platform::FileStatus& status, platform::SystemTime now, const std::set<platform::FileId>& held) {
  const auto cutoff = now - idleAge;
  // Unpacking and copying with -p give old modification and access dates; the change date still
  // says when the entry was made.
  return status.type != platform::FileType::other && status.modified < cutoff && status.accessed < cutoff &&
         status.changed < cutoff &&
         !held.contains({status.device, status.inode});
}

// Everything below `folder`, depth first, ending at the first entry in use. A folder that cannot
// be listed, or an entry that goes while it is looked at, counts as in use: a move would take
// along whatever it hides, and a program is at work there.
bool isIdleBelow(const platform::FileSystem& fs, const std::filesystem::path& folder, platform::SystemTime now,
                 const std::set<platform::FileId>& held) {
  const auto entries = fs.list(folder);
  if (!entries) return false;
  for (const auto& entry : *entries) {
    const auto path = folder / entry.name;
    const auto status = fs.status(path, platform::FollowLinks::no);
    if (!status || !isIdleNode(*status, now, held)) return false;
    if (status->type == platform::FileType::directory && !isIdleBelow(fs, path, now, held)) return false;
  }
  return true;
}

}  // namespace

bool isIdle(const platform::FileSystem& fs, const std::filesystem::path& entry, platform::SystemTime now,
            const std::set<platform::FileId>& held) {
  const auto status = fs.status(entry, platform::FollowLinks::no);
  if (!status || !isIdleNode(*status, now, held)) return false;
  return status->type != platform::FileType::directory || isIdleBelow(fs, entry, now, held);
}

}  // namespace morvantide::engine::TemporaryEntryRule
