#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QStringList>

#include <optional>
#include <span>
#include <string_view>

namespace morvantide::app {

// One symbol name of the interface and the freedesktop icon names of the drawings that may draw
// it, best first.
struct SymbolIcon {
  std::string_view symbol;
  std::span<const std::string_view> iconNames;
};

// Symbols are drawn from the drawings the program carries, Breeze's and a few of its own: every
// desktop shows the same design, whatever icon theme it sets. Other applications' icons come from
// the desktop's theme, with Breeze's as the fallback. GUI thread only.
namespace IconRegistry {

// Every symbol the interface draws.
std::span<const SymbolIcon> symbols();
// One symbol as a paint asks for it: in one colour, `size` logical pixels square.
struct TintedSymbol {
  std::string_view symbol;
  QColor colour;
  int size = 0;
};
// Draws the symbols at `devicePixelRatio` on a thread of its own, ahead of their first paint, for
// a window that knows what its first frame shows; a paint that comes first draws the symbol itself
// rather than wait for that thread.
void prepare(std::span<const TintedSymbol> symbols, qreal devicePixelRatio);
// Makes Breeze the fallback theme of other applications' icons, and the base theme the theme where
// the platform names none. Call once, before the first icon is drawn.
void installFallbacks();
// The first icon name of the symbol that the program has a drawing of, else its first icon name;
// empty for a symbol that is not in the table.
QString iconName(std::string_view symbol);
// The icon of the symbol, drawn in the text colour of the application's palette as it is when
// drawn (a drawing in colours of its own keeps them); a null icon for a symbol that is not in the
// table.
QIcon icon(std::string_view symbol);
// The symbol drawn in one colour, as the sidebar and the cards show it; a drawing in colours of
// its own keeps them.
// `selectedColour`, when given, draws it where it stands on a selection.
QIcon tintedIcon(std::string_view symbol, const QColor& colour,
                 const std::optional<QColor>& selectedColour = std::nullopt);
// An application's own icon: the picture in `data` (the bytes of an icon file), else the theme
// icon `name`; a null icon when neither draws anything.
QIcon applicationIcon(const QString& name, const QByteArray& data);
// The application's own icon, as its desktop entry names it.
QIcon brandIcon();
// The application's own icon as one pixmap, `size` logical pixels square; prepareBrandPixmap()
// draws it ahead on the symbols' thread.
QPixmap brandPixmap(int size, qreal devicePixelRatio);
void prepareBrandPixmap(int size, qreal devicePixelRatio);
// One pixmap of the tinted symbol, `size` logical pixels square at the given pixel ratio.
QPixmap tintedPixmap(std::string_view symbol, const QColor& colour, int size, qreal devicePixelRatio = 1.0);

}  // namespace IconRegistry
}  // namespace morvantide::app
