#pragma once

#include <QElapsedTimer>
#include <QImage>
#include <QSemaphore>
#include <QThreadPool>
#include <QWidget>

namespace morvantide::testing {

// Whether painting `widget` at `ratio` device pixels a point is done by the painting thread alone.
// The toolkit's raster engine hands large fills to the global thread pool and waits for it; here
// that pool is held busy for two seconds, so a paint that hands it anything waits that long.
inline bool paintsOnItsOwnThread(QWidget& widget, qreal ratio = 1) {
  constexpr int kHoldMs = 2000;
  QThreadPool& pool = *QThreadPool::globalInstance();
  const int threads = pool.maxThreadCount();
  pool.setMaxThreadCount(1);
  QSemaphore holding;
  QSemaphore released;
  pool.start([&] {
    holding.release();
    (void)released.tryAcquire(1, kHoldMs);
  });
  holding.acquire();
  QImage image((QSizeF(widget.size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(ratio);
  image.fill(Qt::transparent);
  QElapsedTimer clock;
  clock.start();
  widget.render(&image);
  const bool waited = clock.elapsed() >= kHoldMs / 2;
  released.release();
  pool.waitForDone();
  pool.setMaxThreadCount(threads);
  return !waited;
}

}  // namespace morvantide::testing
