#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace morvantide::platform {

// The desktop's workspace: opening addresses and folders with the desktop's own handlers, and
// showing files selected in the file manager. Nothing waits for the desktop: each call returns
// at once, and a failure is dropped or, where the caller asks, told to it later. GUI thread only,
// since answers arrive through its event loop.
class Workspace {
 public:
  virtual ~Workspace() = default;

  // Opens `url` (a web address, a settings link, a file URL) with the desktop's handler for its
  // scheme; an address that does not parse is dropped.
  virtual void open(const std::string& url) = 0;
  // Opens `folder` in the file manager.
  virtual void openFolder(const std::filesystem::path& folder) = 0;
  // Shows the folder at `address` (an address of the file manager's own, such as the Trash's
  // "trash:///") in the file manager; where no file manager takes the request, opens the local
  // folder `fallback` instead. `notShown` runs, on the GUI thread, when that fails too.
  virtual void showFolder(const std::string& address, const std::filesystem::path& fallback,
                          std::function<void()> notShown) = 0;
  void showFolder(const std::string& address, const std::filesystem::path& fallback) {
    showFolder(address, fallback, {});
  }
  // Shows `items` selected in the file manager; where no file manager takes the request, their
  // folders are opened instead. `notShown` runs, on the GUI thread, when that fails too: nothing
  // showed the items. An empty list does nothing.
  virtual void activateFileViewerSelecting(const std::vector<std::filesystem::path>& items,
                                           std::function<void()> notShown) = 0;
  void activateFileViewerSelecting(const std::vector<std::filesystem::path>& items) {
    activateFileViewerSelecting(items, {});
  }
};

}  // namespace morvantide::platform
