#pragma once

#include <filesystem>
#include <string>
#include <unordered_map>

#include "platform/file_system.h"

namespace morvantide::platform {

// Where folders really lie (resolvedPath), each folder resolved at its first question and
// remembered while this lives: for the gate of one batch of moves, which asks about many entries
// of the same few folders. Such a gate only judges; each move reaches its entry from its folder
// without following a link (reachShownEntry), so a folder made a link after it was resolved still
// stops the moves below it. Never kept beyond one batch, nor used from two threads at once.
class ResolvedFolders {
 public:
  explicit ResolvedFolders(const FileSystem& fs) : fs_(fs) {}

  // resolvedPath of `folder`.
  const std::filesystem::path& folder(const std::filesystem::path& folder);
  // physicalPath of `path`: the folder that holds it resolved as `folder` does.
  std::filesystem::path entry(const std::filesystem::path& path);
  // Forgets every folder resolved so far: for the next batch of a clean that keeps its gate.
  void forget() { resolved_.clear(); }

 private:
  const FileSystem& fs_;
  // By the standard path asked about.
  std::unordered_map<std::string, std::filesystem::path> resolved_;
};

}  // namespace morvantide::platform
