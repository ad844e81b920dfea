#pragma once

#include <QToolButton>

#include <filesystem>

#include "platform/workspace.h"

namespace morvantide::app {

// The plain button with the symbol "magnifyingglass" that shows one item selected in the file
// manager. Where nothing could show it (no file manager on the bus, and its folder could not be
// opened either), a message over the window says so and where the item is. The workspace must
// outlive the button.
class RevealButton final : public QToolButton {
  Q_OBJECT

 public:
  RevealButton(platform::Workspace& workspace, std::filesystem::path item, QWidget* parent = nullptr);

  const std::filesystem::path& item() const { return item_; }

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void refreshSymbol();
  void tellNotShown();

  platform::Workspace& workspace_;
  std::filesystem::path item_;
};

}  // namespace morvantide::app
