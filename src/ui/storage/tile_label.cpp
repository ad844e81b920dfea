#include "ui/storage/tile_label.h"

#include <optional>
#include <vector>

namespace morvantide::ui {
namespace {

const QString kEllipsis = QStringLiteral("\u2026");

bool isWordEnd(QChar c) { return c == u' ' || c == u'-' || c == u'_' || c == u'.'; }

// The places where a line may end: after each word (its separator kept, so "a-b" splits as
// "a-" and "b"), and the end of the text; shortest first.
std::vector<qsizetype> wordEnds(const QString& text) {
  std::vector<qsizetype> ends;
  for (qsizetype i = text.startsWith(u'.') ? 2 : 1; i < text.size(); ++i) {
    if (isWordEnd(text[i - 1]) && !isWordEnd(text[i])) ends.push_back(i);
  }
  ends.push_back(text.size());
  return ends;
}

// The longest run of whole words at the start of `text` that fits `width`, and what is left.
// None when not even the first word fits.
std::optional<std::pair<QString, QString>> firstLine(const QString& text, qreal width, const LabelFont& font) {
  std::optional<std::pair<QString, QString>> line;
  for (const auto end : wordEnds(text)) {
    const QString head = text.left(end).trimmed();
    if (font.width(head) > width) break;
    line = std::pair{head, text.mid(end).trimmed()};
  }
  return line;
}

// `text` whole where it fits, else its longest run of whole words followed by "…"; none when
// not even the first word fits with it.
std::optional<QString> lastLine(const QString& text, qreal width, const LabelFont& font) {
  if (font.width(text) <= width) return text;
  std::optional<QString> line;
  for (const auto end : wordEnds(text)) {
    if (end == text.size()) break;
    QString head = text.left(end).trimmed();
    // "Photos-" and "Photos." read better cut as "Photos…".
    while (!head.isEmpty() && isWordEnd(head.back()) && head.size() > 1) head.chop(1);
    if (font.width(head + kEllipsis) > width) break;
    line = head + kEllipsis;
  }
  return line;
}

}  // namespace

TileLabel fitTileLabel(const QString& name, const QString& size, QSizeF room, const LabelFont& nameFont,
                       const LabelFont& sizeFont, qreal spacing) {
  TileLabel label;
  const qreal width = room.width();
  if (width <= 0) return label;
  const int linesThatFit = nameFont.lineHeight > 0 ? static_cast<int>(room.height() / nameFont.lineHeight) : 0;
  // Two lines where there is room for them and the name needs them; otherwise one.
  if (linesThatFit >= 2 && nameFont.width(name) > width) {
    if (const auto first = firstLine(name, width, nameFont); first && !first->second.isEmpty()) {
      if (const auto second = lastLine(first->second, width, nameFont)) label.nameLines = {first->first, *second};
    }
  }
  if (label.nameLines.isEmpty() && linesThatFit >= 1 && !name.isEmpty()) {
    if (const auto only = lastLine(name, width, nameFont)) label.nameLines = {*only};
  }
  if (size.isEmpty() || sizeFont.width(size) > width) return label;
  // The size below the name where it fits whole; a tile too small for the name shows it alone.
  const qreal nameHeight = label.nameLines.isEmpty() ? 0 : label.nameLines.size() * nameFont.lineHeight + spacing;
  if (nameHeight + sizeFont.lineHeight <= room.height()) {
    label.size = size;
  } else if (label.nameLines.size() == 1 &&
             nameFont.width(label.nameLines.front()) + TileLabel::besideGap + sizeFont.width(size) <= width) {
    // A tile too low for a second line has the size beside the name, where the width allows.
    label.size = size;
    label.sizeBeside = true;
  }
  return label;
}

}  // namespace morvantide::ui
