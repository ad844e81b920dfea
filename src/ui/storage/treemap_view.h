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
// The keyboard reaches the tiles too: with the focus on the map, the arrow keys move from tile to
// tile in size order (Right and Down to the next, Left and Up to the one before, Home and End to
// the ends), the tile reached is outlined, and Return or Space hands its folder over. A screen
// reader reads the map as a list of its tiles (see TreemapAccessible).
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
  // The positions in the size ranking of the tiles drawn at the widget's current size, in that
  // order: those a click, the keyboard or a screen reader can reach.
  std::vector<std::size_t> drawnTiles() const;
  // The position in the size ranking of the tile the keyboard is on; none until the map first
  // has the focus, and again once its folders change.
  std::optional<std::size_t> currentTile() const { return current_; }
  // Hands the folder of the tile at `position` in the size ranking to the owner, as a click does.
  void selectTile(std::size_t position);

  QSize sizeHint() const override;

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void changeEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  // Moves the keyboard to the tile at `position`, and tells a screen reader.
  void setCurrentTile(std::optional<std::size_t> position);

  // The position in the size ranking of the drawn tile under `point`; none in the gaps.
  std::optional<std::size_t> tileAt(QPointF point) const;

  std::vector<engine::FolderSize> folders_;
  SelectHandler onSelect_;
  // The tile under the button while it is held down: drawn pressed, and clicked when released
  // over the same tile.
  std::optional<std::size_t> pressed_;
  std::optional<std::size_t> current_;
};

}  // namespace morvantide::ui
