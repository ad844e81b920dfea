#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/workspace.h"

namespace morvantide::platform::testing {

// Keeps every request in memory, in order, and opens nothing.
class RecordingWorkspace final : public Workspace {
 public:
  void open(const std::string& url) override { opened.push_back(url); }
  void openFolder(const std::filesystem::path& folder) override { openedFolders.push_back(folder); }
  using Workspace::showFolder;
  void showFolder(const std::string& address, const std::filesystem::path& fallback,
                  std::function<void()> notShown) override {
    shownFolders.push_back({address, fallback});
    if (showsNothing && notShown) notShown();
  }
  using Workspace::activateFileViewerSelecting;
  void activateFileViewerSelecting(const std::vector<std::filesystem::path>& items,
                                   std::function<void()> notShown) override {
    revealed.push_back(items);
    if (showsNothing && notShown) notShown();
  }

  std::vector<std::string> opened;
  std::vector<std::filesystem::path> openedFolders;
  // The address asked for and the folder to open in its place, one pair per request.
  std::vector<std::pair<std::string, std::filesystem::path>> shownFolders;
  // One list per request.
  std::vector<std::vector<std::filesystem::path>> revealed;
  // Whether requests to show items or folders fail as on a desktop without a file manager.
  bool showsNothing = false;
};

}  // namespace morvantide::platform::testing
