#pragma once

#include <QRectF>

#include <functional>

class QPainter;

namespace morvantide::app {

// The toolkit's raster engine hands every fill of more than 95 spans to its thread pool and waits
// for the pool to finish it. A row of a plain rectangle is one span; along an antialiased edge or
// corner a row is a few. While the processors are busy, the pool's threads wait for one, and the
// window's thread sleeps until they are done: a 56-pixel tile held it for 18 ms. Drawn band by band,
// each fill stays small enough for the painting thread to draw itself.
//
// Calls `draw` once for each band of `area` (in the painter's coordinates) with the painter
// clipped to that band; at most `rows` device pixels high. The default suits antialiased shapes;
// kRowsOfRectangles suits rectangles alone.
inline constexpr int kRowsOfShapes = 8;
inline constexpr int kRowsOfRectangles = 64;
void paintInRowBands(QPainter& painter, const QRectF& area, const std::function<void()>& draw,
                     int rows = kRowsOfShapes);

// The same for drawing that sets clips of its own, as a style does: `draw` paints each band of
// `area` on an image as high as the band, which no clip can make larger, and the band is then
// copied in place. Many lines drawn at once (a busy bar's stripes) make many spans in every row:
// `columns` then cuts each band into pieces that many device pixels wide.
void paintInRowBandImages(QPainter& painter, const QRectF& area, const std::function<void(QPainter&)>& draw,
                          int columns = 0);

}  // namespace morvantide::app
