#pragma once

#include <QWidget>

#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "engine/storage/storage_results.h"
#include "ui/storage/treemap_layout.h"

namespace morvantide::ui {

// The Space Map: the folders as tiles laid out to fill the widget, each tile a button in a
// palette colour (paler for a hidden entry) labelled with the folder's name and size where they
// fit (see fitTileLabel), and whose tooltip gives its name, size and place. Clicking a tile hands
// its folder to the owner; the map itself changes nothing. Tiles follow the size ranking in colour (the
// largest sapphire, then emerald, amber, amethyst, garnet, gold and slate, and round again);
// a tile too small to draw is left out.
class TreemapView final : public QWidget {
  Q_OBJECT

 public:
  using SelectHandler = std::function<void(const std::filesystem::path& folder)>;

  explicit TreemapView(std::vector<engine::FolderSize> folders = {}, SelectHandler onSelect = {},
                       QWidget* parent = nullptr);

  void setFolders(std::vector<engine::FolderSize> folders);
  const std::vector<engine::FolderSize>& folders() const { return folders_; }
  // The tiles for the widget's current size, laid out afresh.
  std::vector<TreemapTile> tiles() const;

  QSize sizeHint() const override;

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  // The position in the size ranking of the drawn tile under `point`; none in the gaps.
  std::optional<std::size_t> tileAt(QPointF point) const;

  std::vector<engine::FolderSize> folders_;
  SelectHandler onSelect_;
  // The tile under the button while it is held down: drawn pressed, and clicked when released
  // over the same tile.
  std::optional<std::size_t> pressed_;
};

}  // namespace morvantide::ui
