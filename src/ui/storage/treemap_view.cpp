/*
 * Draws the Space Map and answers its mouse, keyboard, focus and tooltip events. The layout is
 * never stored: tiles() lays out folders_ for the widget's current size whenever it is needed, so
 * painting, hit tests, the keyboard and TreemapAccessible all name tiles by the same places in the
 * size ranking. pressed_ and current_ hold such places, and setFolders clears both because they
 * would then name other folders. A left press records the tile under it; a release over that same
 * tile calls selectTile, which hands the folder's url to onSelect_. The keys move current_ among
 * drawnTiles, and setCurrentTile repaints and tells a screen reader which child has the focus.
 */
#include "ui/storage/treemap_view.h"

#include <QAccessible>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include <algorithm>
#include <array>
#include <utility>

#include "app/kit/row_bands.h"
#include "app/kit/text_formats.h"
#include "app/kit/typography.h"
#include "app/kit/vesk_palette.h"
#include "core/byte_count_format.h"
#include "ui/storage/storage_screen_texts.h"
#include "ui/storage/tile_label.h"
#include "ui/storage/treemap_accessible.h"

namespace morvantide::ui {
namespace {

using app::VeskPalette::amber;
using app::VeskPalette::amethyst;
using app::VeskPalette::emerald;
using app::VeskPalette::garnet;
using app::VeskPalette::gold;
using app::VeskPalette::sapphire;
using app::VeskPalette::slate;

// The tile colours by size rank, used round and round; read when painting, so they follow the
// appearance.
constexpr std::array<QColor (*)(), 7> kTileColours{sapphire, emerald, amber, amethyst, garnet, gold, slate};

constexpr qreal kAreaRadius = 10;
constexpr qreal kTileRadius = 6;
constexpr qreal kLabelPadding = 6;
constexpr qreal kLabelSpacing = 2;
// The ring's pen is inset by half this width below, so the whole 2-wide stroke lies inside the
// tile.
constexpr qreal kFocusRingWidth = 2;

void drawLabel(QPainter& painter, const QRectF& frame, const engine::FolderSize& folder) {
  // The text sits 6 inside the frame on every side, so a frame 12 or less across shows no label:
  // an 11-wide frame leaves -1.
  const QRectF text = frame.adjusted(kLabelPadding, kLabelPadding, -kLabelPadding, -kLabelPadding);
  if (text.width() <= 0 || text.height() <= 0) return;
  QFont nameFont = app::Typography::font(app::TextStyle::caption);
  nameFont.setWeight(QFont::DemiBold);
  const QFont sizeFont = app::Typography::font(app::TextStyle::caption2);
  const QFontMetricsF nameMetrics(nameFont);
  const QFontMetricsF sizeMetrics(sizeFont);
  // The label is measured with the same metrics it is drawn with, so what fitTileLabel keeps is
  // what fits when painted.
  const TileLabel label =
      fitTileLabel(app::toQString(folder.name()), app::toQString(formatByteCount(folder.sizeBytes)), text.size(),
                   {[&](const QString& line) { return nameMetrics.horizontalAdvance(line); }, nameMetrics.height()},
                   {[&](const QString& line) { return sizeMetrics.horizontalAdvance(line); }, sizeMetrics.height()},
                   kLabelSpacing);
  // Neither name nor size fits, so nothing is drawn.
  if (label.nameLines.isEmpty() && label.size.isEmpty()) return;
  painter.save();
  // Kept to this tile's frame, within the area's rounded clip; restore() below drops it before the
  // next tile.
  painter.setClipRect(frame, Qt::IntersectClip);
  qreal y = text.top();
  painter.setPen(Qt::white);
  painter.setFont(nameFont);
  for (const auto& line : label.nameLines) {
    // A line's baseline is its top plus the font's ascent.
    painter.drawText(QPointF(text.left(), y + nameMetrics.ascent()), line);
    y += nameMetrics.height();
  }
  if (!label.size.isEmpty()) {
    // The size goes below the name lines with `kLabelSpacing` between; with no name it starts at
    // the top with no spacing.
    QPointF at(text.left(), y + kLabelSpacing + sizeMetrics.ascent());
    if (label.nameLines.isEmpty()) at.setY(y + sizeMetrics.ascent());
    if (label.sizeBeside) {
      // Beside a one-line name: to its right by `besideGap`, on the first line's baseline.
      at = QPointF(text.left() + nameMetrics.horizontalAdvance(label.nameLines.front()) + TileLabel::besideGap,
                   text.top() + nameMetrics.ascent());
    }
    QColor sizeColour(Qt::white);
    sizeColour.setAlphaF(0.85f);
    painter.setPen(sizeColour);
    painter.setFont(sizeFont);
    painter.drawText(at, label.size);
  }
  painter.restore();
}

}  // namespace

TreemapView::TreemapView(std::vector<engine::FolderSize> folders, SelectHandler onSelect, QWidget* parent)
    : QWidget(parent), folders_(std::move(folders)), onSelect_(std::move(onSelect)) {
  setObjectName(QStringLiteral("treemap"));
  // Move events then arrive with no button held, which mouseMoveEvent needs to switch the cursor.
  setMouseTracking(true);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  // The map takes the focus by Tab and by click, so the keyboard can reach its tiles.
  setFocusPolicy(Qt::StrongFocus);
  installTreemapAccessibility();
}

void TreemapView::setFolders(std::vector<engine::FolderSize> folders) {
  folders_ = std::move(folders);
  // Both hold places in the old ranking, which would name other folders now.
  pressed_.reset();
  current_.reset();
  update();
}

std::vector<TreemapTile> TreemapView::tiles() const { return TreemapLayout::tiles(folders_, QSizeF(size())); }

std::vector<std::size_t> TreemapView::drawnTiles() const {
  const auto laid = tiles();
  std::vector<std::size_t> drawn;
  for (std::size_t i = 0; i < laid.size(); ++i) {
    if (TreemapLayout::drawnFrame(laid[i])) drawn.push_back(i);
  }
  return drawn;
}

void TreemapView::selectTile(std::size_t position) {
  const auto laid = tiles();
  // Nothing happens for a place past the layout or when no handler was given.
  if (position < laid.size() && onSelect_) onSelect_(laid[position].folder.url);
}

QSize TreemapView::sizeHint() const { return {400, 300}; }

std::optional<std::size_t> TreemapView::tileAt(QPointF point) const {
  const auto laid = tiles();
  for (std::size_t i = 0; i < laid.size(); ++i) {
    const auto frame = TreemapLayout::drawnFrame(laid[i]);
    // Frames are tried in ranking order; a point in the gaps between frames finds none.
    if (frame && frame->contains(point)) return i;
  }
  return std::nullopt;
}

void TreemapView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF area = rect();
  QPainterPath clip;
  // The rounded clip cuts the outer corners of the tiles along the area's edge.
  clip.addRoundedRect(area, kAreaRadius, kAreaRadius);
  painter.setClipPath(clip);
  const auto laid = tiles();
  for (std::size_t i = 0; i < laid.size(); ++i) {
    const auto frame = TreemapLayout::drawnFrame(laid[i]);
    if (!frame) continue;
    // The colour goes by ranking place, not by drawn index, so a tile left out still uses up its
    // colour: place 8 is 8 % 7 = 1, emerald.
    QColor fill = kTileColours[i % kTileColours.size()]();
    // A hidden entry is paler, as a file manager dims what it hides; a held-down tile dims
    // further, as a plain button does.
    const float alpha = laid[i].folder.isHidden() ? 0.45f : 0.75f;
    // Comparing the optional to `i` is false when no tile is held.
    fill.setAlphaF(pressed_ == i ? alpha * 0.6f : alpha);
    QPainterPath tile;
    tile.addRoundedRect(*frame, kTileRadius, kTileRadius);
    app::paintInRowBands(painter, *frame, [&] { painter.fillPath(tile, fill); });
    drawLabel(painter, *frame, laid[i].folder);
  }
  // The tile the keyboard is on is outlined as a focused control is.
  if (hasFocus() && current_ && *current_ < laid.size()) {
    if (const auto frame = TreemapLayout::drawnFrame(laid[*current_])) {
      // A pen straddles its path, so going in half the width keeps the ring inside the frame.
      const qreal inset = kFocusRingWidth / 2;
      painter.setPen(QPen(palette().color(QPalette::Highlight), kFocusRingWidth));
      painter.setBrush(Qt::NoBrush);
      app::paintInRowBands(painter, *frame, [&] {
        painter.drawRoundedRect(frame->adjusted(inset, inset, -inset, -inset), kTileRadius, kTileRadius);
      });
    }
  }
  // The outline is drawn unclipped, half a pixel in so a 1-wide line falls on whole pixels, with
  // the radius reduced to follow the clip's curve.
  painter.setClipping(false);
  QColor outline(Qt::white);
  outline.setAlphaF(0.08f);
  painter.setPen(QPen(outline, 1));
  painter.setBrush(Qt::NoBrush);
  app::paintInRowBands(painter, area, [&] {
    painter.drawRoundedRect(area.adjusted(0.5, 0.5, -0.5, -0.5), kAreaRadius - 0.5, kAreaRadius - 0.5);
  });
}

void TreemapView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  // A press in a gap records none, so its release selects nothing.
  pressed_ = tileAt(event->position());
  update();
}

void TreemapView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
  // pressed_ is cleared before the handler runs, and the repaint removes the dimming.
  const auto pressed = std::exchange(pressed_, std::nullopt);
  update();
  // Pressing on one tile and releasing over another selects neither.
  if (!pressed || tileAt(event->position()) != pressed) return;
  selectTile(*pressed);
}

void TreemapView::keyPressEvent(QKeyEvent* event) {
  const auto drawn = drawnTiles();
  // With no tile drawn, every key goes on as usual, Tab included.
  if (drawn.empty()) return QWidget::keyPressEvent(event);
  // A current tile that is no longer drawn counts as none, so the first arrow goes to the largest
  // tile.
  const auto found = current_ ? std::find(drawn.begin(), drawn.end(), *current_) : drawn.end();
  const auto at = static_cast<std::ptrdiff_t>(found - drawn.begin());
  const auto last = static_cast<std::ptrdiff_t>(drawn.size()) - 1;
  const bool onTile = found != drawn.end();
  std::ptrdiff_t next = 0;
  switch (event->key()) {
    case Qt::Key_Right:
    case Qt::Key_Down:
      // Stops at the ends: with drawn {0, 1, 3} and the keyboard on tile 1, Right goes to drawn
      // index 2, tile 3, and Right again stays there.
      next = onTile ? std::min(at + 1, last) : 0;
      break;
    case Qt::Key_Left:
    case Qt::Key_Up:
      next = onTile ? std::max<std::ptrdiff_t>(at - 1, 0) : 0;
      break;
    case Qt::Key_Home:
      next = 0;
      break;
    case Qt::Key_End:
      next = last;
      break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
      // These keys are taken even when no tile is current.
      if (onTile) selectTile(*current_);
      return;
    default:
      return QWidget::keyPressEvent(event);
  }
  // Turns the drawn index back into a place in the ranking.
  setCurrentTile(drawn[static_cast<std::size_t>(next)]);
}

void TreemapView::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  // The keyboard starts on the largest tile, or goes back to the one it was on.
  const auto drawn = drawnTiles();
  if (current_ && std::find(drawn.begin(), drawn.end(), *current_) != drawn.end()) {
    // Set again rather than left as is, so the ring is painted and a screen reader hears of the
    // focus.
    setCurrentTile(current_);
  } else {
    setCurrentTile(drawn.empty() ? std::nullopt : std::optional(drawn.front()));
  }
}

void TreemapView::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  // paintEvent draws the ring only while the map has the focus, so a repaint removes it.
  update();
}

void TreemapView::setCurrentTile(std::optional<std::size_t> position) {
  current_ = position;
  update();
  // current_ changes even without the focus; only the screen reader's event waits for it.
  if (!current_ || !hasFocus()) return;
  const auto drawn = drawnTiles();
  const auto found = std::find(drawn.begin(), drawn.end(), *current_);
  if (found == drawn.end()) return;
  // A screen reader follows the focus from tile to tile: each is a child of the map.
  QAccessibleEvent focus(this, QAccessible::Focus);
  // The child index is the tile's place among drawn tiles, as TreemapAccessible::child counts
  // them.
  focus.setChild(static_cast<int>(found - drawn.begin()));
  QAccessible::updateAccessibility(&focus);
}

bool TreemapView::event(QEvent* event) {
  if (event->type() != QEvent::ToolTip) return QWidget::event(event);
  // A tile says what it is and where, as the list's rows do; a small tile has no room to.
  auto* help = static_cast<QHelpEvent*>(event);
  const auto laid = tiles();
  if (const auto tile = tileAt(help->pos()); tile && *tile < laid.size()) {
    QToolTip::showText(help->globalPos(), storage_texts::tileToolTip(laid[*tile].folder), this);
  } else {
    QToolTip::hideText();
    // In a gap any shown tooltip is hidden and the event is marked as not handled.
    event->ignore();
  }
  return true;
}

void TreemapView::mouseMoveEvent(QMouseEvent* event) {
  // Over a tile the pointer says that it can be clicked.
  if (tileAt(event->position())) {
    setCursor(Qt::PointingHandCursor);
  } else {
    unsetCursor();
  }
  QWidget::mouseMoveEvent(event);
}

void TreemapView::leaveEvent(QEvent* event) {
  // Put back when the pointer leaves, since no move event follows to reset it.
  unsetCursor();
  QWidget::leaveEvent(event);
}

void TreemapView::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // Tile colours and the focus ring's Highlight are read when painting, so a palette change needs
  // only a repaint.
  if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange) update();
}

}  // namespace morvantide::ui
