#pragma once

#include <QRectF>
#include <QSizeF>

#include <optional>
#include <vector>

#include "core/uuid.h"
#include "engine/storage/storage_results.h"

namespace morvantide::ui {

// One rectangle of the Space Map: the folder it stands for and where it lies in the drawing
// area (origin at the top-left corner, y growing downwards).
struct TreemapTile {
  // Fresh for every tile made.
  Uuid id;
  engine::FolderSize folder;
  QRectF rect;

  TreemapTile(engine::FolderSize folder, QRectF rect);
};

// Turns folders into tiles whose areas are in proportion to their sizes, by a slice-and-dice
// split: the largest folder takes a full-height column (or full-width row) of the area, the rest
// share what is left with the direction turned, and so on.
namespace TreemapLayout {

// The tiles of `folders` in an area of `size`, largest folder first (equal sizes in the given
// order). None when either side is not greater than 1 or there are no folders. A folder of size
// 0 or less weighs as 1 byte. No minimum tile size: a small folder gets a thin tile.
std::vector<TreemapTile> tiles(const std::vector<engine::FolderSize>& folders, QSizeF size);

// Where a tile is drawn: its rectangle less 1 on every side, which leaves 2 between neighbours
// and 1 along the area's edges. None for a tile too small to keep any area.
std::optional<QRectF> drawnFrame(const TreemapTile& tile);

}  // namespace TreemapLayout
}  // namespace morvantide::ui
