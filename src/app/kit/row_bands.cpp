/*
 * Breaks one large paint into horizontal bands of whole device rows. paintInRowBands reruns the
 * drawing once per band under a rectangular clip. paintInRowBandImages draws each band, cut into
 * column slices, into a small transparent image and then draws that image onto the target. Both
 * fall back to one direct draw when the transform rotates or shears, or when the area already fits
 * in one piece.
 */
#include "app/kit/row_bands.h"

#include <QImage>
#include <QPaintDevice>
#include <QPainter>

#include <algorithm>
#include <optional>

namespace morvantide::app {
namespace {

// The rows of `area` on the painter's device, where bands can be drawn: none under a rotation.
std::optional<QRect> deviceRows(const QPainter& painter, const QRectF& area) {
  const QTransform& toDevice = painter.deviceTransform();
  // Types above TxScale are rotation, shear or projection, where a band of device rows is not a
  // rectangle in logical coordinates; without an inverse, bands cannot be mapped back.
  if (toDevice.type() > QTransform::TxScale || !toDevice.isInvertible()) return std::nullopt;
  // toAlignedRect rounds outward to whole device pixels.
  return toDevice.mapRect(area).toAlignedRect();
}

}  // namespace

void paintInRowBands(QPainter& painter, const QRectF& area, const std::function<void()>& draw, int rows) {
  const auto device = deviceRows(painter, area);
  if (!device || device->height() <= rows) {
    draw();
    return;
  }
  const QTransform fromDevice = painter.deviceTransform().inverted();
  // The loop runs to bottom() inclusive. With rows 64 and an area 200 device rows tall, bands
  // start at offsets 0, 64, 128 and 192, and the last one is clipped well past the area.
  for (int top = device->top(); top <= device->bottom(); top += rows) {
    // Whole device rows: the clip stays a rectangle, and no row falls between two bands.
    const QRectF band = fromDevice.mapRect(QRectF(device->left(), top, device->width(), rows));
    painter.save();
    painter.setClipRect(band, Qt::IntersectClip);
    draw();
    painter.restore();
  }
}

void paintInRowBandImages(QPainter& painter, const QRectF& area, const std::function<void(QPainter&)>& draw,
                          int columns) {
  const auto device = deviceRows(painter, area);
  // Without a device rectangle the width is 0, so the check below never dereferences it. A
  // non-positive columns means one slice of full width, and columns 300 on a 120-pixel area gives
  // 120.
  const int width = !device ? 0 : columns > 0 ? std::min(columns, device->width()) : device->width();
  if (width <= 0 || (device->height() <= kRowsOfShapes && width == device->width())) {
    draw(painter);
    return;
  }
  const QTransform& toDevice = painter.deviceTransform();
  const QTransform fromDevice = toDevice.inverted();
  // The piece keeps the device's pixel ratio, so a style's cached drawings are made for it.
  const qreal ratio = painter.device()->devicePixelRatioF();
  // The piece is sized in device pixels, one band of kRowsOfShapes rows by one slice wide, and
  // reused for every slice.
  QImage piece(width, kRowsOfShapes, QImage::Format_ARGB32_Premultiplied);
  piece.setDevicePixelRatio(ratio);
  for (int top = device->top(); top <= device->bottom(); top += kRowsOfShapes) {
    for (int left = device->left(); left <= device->right(); left += width) {
      // Clears the previous slice's pixels, since the image is reused.
      piece.fill(Qt::transparent);
      QPainter onPiece(&piece);
      onPiece.setRenderHints(painter.renderHints());
      onPiece.setFont(painter.font());
      onPiece.setPen(painter.pen());
      onPiece.setBrush(painter.brush());
      onPiece.setLayoutDirection(painter.layoutDirection());
      // Maps logical coordinates to target device pixels, shifts the slice's corner to the origin,
      // and divides by the ratio that the image's own pixel ratio scales back up.
      onPiece.setWorldTransform(toDevice * QTransform::fromTranslate(-left, -top) *
                                QTransform::fromScale(1 / ratio, 1 / ratio));
      draw(onPiece);
      onPiece.end();
      // The slice's device rectangle is mapped back to logical coordinates so the piece lands
      // exactly where its pixels came from.
      painter.drawImage(fromDevice.mapRect(QRectF(left, top, width, kRowsOfShapes)), piece,
                        QRectF(0, 0, piece.width(), piece.height()));
    }
  }
}

}  // namespace morvantide::app
