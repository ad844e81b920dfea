#include "app/kit/typography.h"

#include <QFontInfo>
#include <QGuiApplication>

#include <array>
#include <cmath>

namespace morvantide::app::Typography {
namespace {

struct StyleRow {
  TextStyle style;
  double size;  // in the proportion of the body style's 13
  QFont::Weight weight;
};

constexpr std::array<StyleRow, 11> kStyles{{
    {TextStyle::largeTitle, 26, QFont::Normal},
    {TextStyle::title, 22, QFont::Normal},
    {TextStyle::title2, 17, QFont::Normal},
    {TextStyle::title3, 15, QFont::Normal},
    {TextStyle::headline, 13, QFont::DemiBold},
    {TextStyle::body, 13, QFont::Normal},
    {TextStyle::callout, 12, QFont::Normal},
    {TextStyle::subheadline, 11, QFont::Normal},
    {TextStyle::footnote, 10, QFont::Normal},
    {TextStyle::caption, 10, QFont::Normal},
    {TextStyle::caption2, 10, QFont::Normal},
}};

constexpr double kBodySize = 13;

}  // namespace

QFont font(TextStyle style) {
  QFont result = QGuiApplication::font();
  // Resolving a font's pixel size asks the font database; every label asks for its font, so
  // the answer is kept for as long as the application's font stays the same.
  static QFont resolvedFor;
  static double resolvedBody = 0;
  if (resolvedBody == 0 || !(result == resolvedFor) || result.resolveMask() != resolvedFor.resolveMask()) {
    resolvedFor = result;
    resolvedBody = QFontInfo(result).pixelSize();
  }
  const double body = resolvedBody;
  const auto& row = kStyles[static_cast<std::size_t>(style)];
  result.setPixelSize(std::max(1, static_cast<int>(std::lround(body * row.size / kBodySize))));
  result.setWeight(row.weight);
  return result;
}

QFont systemFont(int pixelSize, QFont::Weight weight) {
  QFont result = QGuiApplication::font();
  result.setPixelSize(pixelSize);
  result.setWeight(weight);
  return result;
}

QColor foreground(Foreground level, const QPalette& palette) {
  QColor colour = palette.color(QPalette::WindowText);
  switch (level) {
    case Foreground::primary:
      break;
    case Foreground::secondary:
      colour.setAlphaF(0.62f);
      break;
    case Foreground::tertiary:
      colour.setAlphaF(0.4f);
      break;
  }
  return colour;
}

}  // namespace morvantide::app::Typography
