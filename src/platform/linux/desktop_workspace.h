#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <string>

#include "platform/workspace.h"

namespace morvantide::platform {

// Workspace of a freedesktop.org desktop. Addresses and folders open through Qt's desktop
// services (the desktop's URL handlers, xdg-open under the hood); files and the file manager's
// own folders are shown through its org.freedesktop.FileManager1 ShowItems and ShowFolders on
// the session bus, called without waiting. When no file manager answers (none on the bus, an
// error, no reply in time), the folders holding the items, or the fallback folder, are opened
// instead, each once. Whether an address such as "trash:///" can be shown is the file manager's
// own answer: it is its handler, and a desktop without one has nothing else that shows it.
class DesktopWorkspace final : public Workspace {
 public:
  // Opens one address; returns whether a handler took it.
  using UrlOpener = std::function<bool(const std::string& url)>;

  // `fileManager` is the bus name to ask; tests give their own fake's name and an opener that
  // records what would have been opened.
  explicit DesktopWorkspace(std::string fileManager = "org.freedesktop.FileManager1", UrlOpener opener = {});

  void open(const std::string& url) override;
  void openFolder(const std::filesystem::path& folder) override;
  using Workspace::showFolder;
  void showFolder(const std::string& address, const std::filesystem::path& fallback,
                  std::function<void()> notShown) override;
  using Workspace::activateFileViewerSelecting;
  void activateFileViewerSelecting(const std::vector<std::filesystem::path>& items,
                                   std::function<void()> notShown) override;

 private:
  // Calls `method` of the file manager with `uris`; `fallBack` runs when no answer comes.
  void askFileManager(const QString& method, const QStringList& uris, std::function<void()> fallBack) const;

  const std::string fileManager_;
  UrlOpener opener_;
};

}  // namespace morvantide::platform
