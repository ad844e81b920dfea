#pragma once

#include <QSizeF>
#include <QString>
#include <QStringList>

#include <functional>

namespace morvantide::ui {

// How wide a text is drawn, and how high its lines are.
struct LabelFont {
  std::function<qreal(const QString&)> width;
  qreal lineHeight = 0;
};

// What a Space Map tile shows: up to two lines of its name and, below them, its size. A label
// never cuts a word: a line that cannot hold the rest of the name ends after the last word that
// fits, with "…"; a tile that cannot hold a first word shows no name at all. The size shows only
// where it fits whole: below the name; beside a one-line name where the tile is too low for it
// below; or alone where no name fits.
struct TileLabel {
  // The room between a name and the size beside it.
  static constexpr qreal besideGap = 6;

  QStringList nameLines;  // empty: no name
  QString size;           // empty: no size
  bool sizeBeside = false;

  bool operator==(const TileLabel&) const = default;
};

// The label of a tile whose text area is `room`, names in `nameFont`, sizes in `sizeFont`, with
// `spacing` between the name and the size. Words end at spaces and after "-", "_" and "." (a
// leading "." belongs to the first word).
TileLabel fitTileLabel(const QString& name, const QString& size, QSizeF room, const LabelFont& nameFont,
                       const LabelFont& sizeFont, qreal spacing);

}  // namespace morvantide::ui
