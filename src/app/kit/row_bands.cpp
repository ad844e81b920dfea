#include "app/kit/row_bands.h"

#include <QImage>
#include <QPaintDevice>
#include <QPainter>

#include <optional>

namespace morvantide::app {
namespace {

// The rows of `area` on the painter's device, where bands can be drawn: none under a rotation.
std::optional<QRect> deviceRows(const QPainter& painter, const QRectF& area) {
  const QTransform& toDevice = painter.deviceTransform();
  if (toDevice.type() > QTransform::TxScale || !toDevice.isInvertible()) return std::nullopt;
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
  for (int top = device->top(); top <= device->bottom(); top += rows) {
    // Whole device rows: the clip stays a rectangle, and no row falls between two bands.
    const QRectF band = fromDevice.mapRect(QRectF(device->left(), top, device->width(), rows));
    painter.save();
    painter.setClipRect(band, Qt::IntersectClip);
    draw();
    painter.restore();
  }
}

void paintInRowBandImages(QPainter& painter, const QRectF& area, const std::function<void(QPainter&)>& draw) {
  const auto device = deviceRows(painter, area);
  if (!device || device->height() <= kRowsOfShapes || device->width() <= 0) {
    draw(painter);
    return;
  }
  const QTransform& toDevice = painter.deviceTransform();
  const QTransform fromDevice = toDevice.inverted();
  // The band keeps the device's pixel ratio, so a style's cached drawings are made for it.
  const qreal ratio = painter.device()->devicePixelRatioF();
  QImage band(device->width(), kRowsOfShapes, QImage::Format_ARGB32_Premultiplied);
  band.setDevicePixelRatio(ratio);
  for (int top = device->top(); top <= device->bottom(); top += kRowsOfShapes) {
    band.fill(Qt::transparent);
    QPainter onBand(&band);
    onBand.setRenderHints(painter.renderHints());
    onBand.setFont(painter.font());
    onBand.setPen(painter.pen());
    onBand.setBrush(painter.brush());
    onBand.setLayoutDirection(painter.layoutDirection());
    onBand.setWorldTransform(toDevice * QTransform::fromTranslate(-device->left(), -top) *
                             QTransform::fromScale(1 / ratio, 1 / ratio));
    draw(onBand);
    onBand.end();
    painter.drawImage(fromDevice.mapRect(QRectF(device->left(), top, device->width(), kRowsOfShapes)), band,
                      QRectF(0, 0, band.width(), band.height()));
  }
}

}  // namespace morvantide::app
