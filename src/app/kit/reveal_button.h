#pragma once

#include <QStringList>
#include <QToolButton>

#include <filesystem>
#include <string>

#include "platform/workspace.h"

namespace morvantide::app {

// Shows `item` selected in the file manager. Where nothing could show it (no file manager on the
// bus, and its folder could not be opened either), a message over `context`'s window says so and
// where the item is; once `context` is gone, nothing is said. The workspace must outlive the call.
void revealInFileManager(QWidget* context, platform::Workspace& workspace, const std::filesystem::path& item);
// Shows the file manager's own folder at `address` (the Trash's "trash:///"), else the local
// folder `fallback`; where neither opened, says so as revealInFileManager does.
void showFolderInFileManager(QWidget* context, platform::Workspace& workspace, const std::string& address,
                             const std::filesystem::path& fallback);

// The plain button with the symbol "magnifyingglass" that shows one item selected in the file
// manager, and says so where nothing could (see revealInFileManager). A screen reader hears it as
// "Show <item> in File Manager", described by the item's path: each row of a list has one. The
// workspace must outlive the button.
class RevealButton final : public QToolButton {
  Q_OBJECT

 public:
  // The item is named by its file's name and described by its path, until describeItem says more.
  RevealButton(platform::Workspace& workspace, std::filesystem::path item, QWidget* parent = nullptr);

  const std::filesystem::path& item() const { return item_; }
  // Names the item as its row shows it (an application's name, an entry's name before it was
  // trashed) and describes it by `details` as the row is (see setAccessibleRowButton), for a row
  // that says more than the file's name and path.
  void describeItem(const QString& name, const QStringList& details);

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void refreshSymbol();

  platform::Workspace& workspace_;
  std::filesystem::path item_;
};

}  // namespace morvantide::app
