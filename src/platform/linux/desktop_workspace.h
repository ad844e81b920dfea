#pragma once

#include <functional>
#include <string>

#include "platform/workspace.h"

namespace morvantide::platform {

// Workspace of a freedesktop.org desktop. Addresses and folders open through Qt's desktop
// services (the desktop's URL handlers, xdg-open under the hood); files are shown through the
// file manager's org.freedesktop.FileManager1.ShowItems on the session bus, called without
// waiting. When no file manager answers (none on the bus, an error, no reply in time), the
// folders holding the items are opened instead, each once.
class DesktopWorkspace final : public Workspace {
 public:
  // Opens one address; returns whether a handler took it.
  using UrlOpener = std::function<bool(const std::string& url)>;

  // `fileManager` is the bus name to ask; tests give their own fake's name and an opener that
  // records what would have been opened.
  explicit DesktopWorkspace(std::string fileManager = "org.freedesktop.FileManager1", UrlOpener opener = {});

  void open(const std::string& url) override;
  void openFolder(const std::filesystem::path& folder) override;
  void activateFileViewerSelecting(const std::vector<std::filesystem::path>& items) override;

 private:
  const std::string fileManager_;
  UrlOpener opener_;
};

}  // namespace morvantide::platform
