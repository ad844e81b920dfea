#include "ui/storage/treemap_layout.h"

#include <algorithm>
#include <span>
#include <utility>

namespace morvantide::ui {
namespace {

double weight(const engine::FolderSize& folder) {
  return folder.sizeBytes >= 1 ? static_cast<double>(folder.sizeBytes) : 1.0;
}

// The first folder takes its share of `rect` as a column (horizontal) or a row, the rest share
// what is left with the direction turned. Tiles are appended in the folders' order.
void layout(std::span<const engine::FolderSize> folders, QRectF rect, bool horizontal,
            std::vector<TreemapTile>& into) {
  while (!folders.empty()) {
    if (folders.size() == 1) {
      into.emplace_back(folders.front(), rect);
      return;
    }
    double total = 0;
    for (const auto& folder : folders) total += weight(folder);
    const double fraction = weight(folders.front()) / total;
    if (horizontal) {
      const double first = fraction * rect.width();
      into.emplace_back(folders.front(), QRectF(rect.x(), rect.y(), first, rect.height()));
      rect = QRectF(rect.x() + first, rect.y(), rect.width() - first, rect.height());
    } else {
      const double first = fraction * rect.height();
      into.emplace_back(folders.front(), QRectF(rect.x(), rect.y(), rect.width(), first));
      rect = QRectF(rect.x(), rect.y() + first, rect.width(), rect.height() - first);
    }
    folders = folders.subspan(1);
    horizontal = !horizontal;
  }
}

}  // namespace

TreemapTile::TreemapTile(engine::FolderSize folder, QRectF rect)
    : id(Uuid::random()), folder(std::move(folder)), rect(rect) {}

namespace TreemapLayout {

std::vector<TreemapTile> tiles(const std::vector<engine::FolderSize>& folders, QSizeF size) {
  // Written so that a side that is not a number counts as too small.
  if (!(size.width() > 1) || !(size.height() > 1) || folders.empty()) return {};
  std::vector<engine::FolderSize> sorted = folders;
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const engine::FolderSize& a, const engine::FolderSize& b) { return a.sizeBytes > b.sizeBytes; });
  std::vector<TreemapTile> result;
  result.reserve(sorted.size());
  // A square area starts with a column.
  layout(sorted, QRectF(QPointF(0, 0), size), size.height() <= size.width(), result);
  return result;
}

std::optional<QRectF> drawnFrame(const TreemapTile& tile) {
  const QRectF frame = tile.rect.adjusted(1, 1, -1, -1);
  if (!(frame.width() > 0) || !(frame.height() > 0)) return std::nullopt;
  return frame;
}

}  // namespace TreemapLayout
}  // namespace morvantide::ui
