#pragma once

#include <chrono>
#include <filesystem>
#include <set>

#include "platform/file_system.h"
#include "platform/held_file_probe.h"

namespace morvantide::engine {

// When an entry of the private temporary folder may be offered and moved. Running programs keep
// live files there (an X server's authority file, an agent's socket), and moving one breaks the
// program: an entry is idle only when nothing in it has been modified, accessed or changed for a
// day (the age rule of systemd-tmpfiles), nothing in it is a socket, FIFO or device, and no process holds
// it or anything in it open or works in it. Whatever the scan and whatever safe mode says.
namespace TemporaryEntryRule {

inline constexpr std::chrono::seconds idleAge{86'400};

// True when the entry at `entry` and everything below it (walked without following links; a
// link is judged as the link) are idle at `now`: every modification, access and change date
// strictly more than idleAge before `now`, no FileType::other, no device and inode in `held`. False when
// the entry is gone, or a folder in it cannot be listed.
bool isIdle(const platform::FileSystem& fs, const std::filesystem::path& entry, platform::SystemTime now,
            const std::set<platform::FileId>& held);

}  // namespace TemporaryEntryRule

}  // namespace morvantide::engine
