#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/workspace.h"

namespace morvantide::platform::testing {

// Keeps every request in memory, in order, and opens nothing.
class RecordingWorkspace final : public Workspace {
 public:
  void open(const std::string& url) override { opened.push_back(url); }
  void openFolder(const std::filesystem::path& folder) override { openedFolders.push_back(folder); }
  void activateFileViewerSelecting(const std::vector<std::filesystem::path>& items) override {
    revealed.push_back(items);
  }

  std::vector<std::string> opened;
  std::vector<std::filesystem::path> openedFolders;
  // One list per request.
  std::vector<std::vector<std::filesystem::path>> revealed;
};

}  // namespace morvantide::platform::testing
