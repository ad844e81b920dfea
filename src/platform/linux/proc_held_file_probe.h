#pragma once

#include <filesystem>

#include "platform/held_file_probe.h"

namespace morvantide::platform {

// Reads what processes hold from /proc: the target of every link in /proc/PID/fd, the folder
// /proc/PID/cwd leads to and the program /proc/PID/exe runs, by stat through the link (so a file
// is found by its inode whatever name it was opened by, and a deleted one too), and every file
// /proc/PID/maps shows mapped, which a process uses with no descriptor open. The kernel shows another user's links to root
// only, so for a user this is what the user's own programs hold.
class ProcHeldFileProbe final : public HeldFileProbe {
 public:
  explicit ProcHeldFileProbe(std::filesystem::path procRoot = "/proc") : procRoot_(std::move(procRoot)) {}
  std::set<FileId> heldFiles() const override;

 private:
  std::filesystem::path procRoot_;
};

}  // namespace morvantide::platform
