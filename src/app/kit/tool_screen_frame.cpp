/*
 * Builds a tool screen as a scroll area whose single body widget holds a vertical column: a header
 * row (symbol tile, title over description, then the controls layout), then the content layout,
 * then a stretch. Screens reach the header's controls through controls() and append below the
 * header through addContent() or content(). Because the scroll area resizes the body to its
 * viewport and never scrolls sideways, the column always takes the view's width. SymbolTile
 * resolves its ThemedColor on every paint, so the tile's colour is read at paint time rather than
 * at construction.
 */
#include "app/kit/tool_screen_frame.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "app/kit/icon_registry.h"
#include "app/kit/row_bands.h"
#include "app/kit/styled_label.h"

namespace morvantide::app {

SymbolTile::SymbolTile(std::string_view symbol, ThemedColor colour, QWidget* parent)
    : QWidget(parent), symbol_(symbol), colour_(std::move(colour)) {
  setObjectName(QStringLiteral("symbolTile"));
  setFixedSize(tileSize, tileSize);
}

void SymbolTile::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // Resolved here on each paint, not in the constructor, so the tile shows the colour that holds
  // when it is drawn.
  const QColor colour = colour_.resolve();
  QColor fill = colour;
  // The face is the same colour as the symbol at 12% opacity; the symbol itself is drawn opaque
  // below.
  fill.setAlphaF(0.12f);
  QPainterPath tile;
  tile.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
  // The rounded face is filled inside a callback handed to paintInRowBands; the symbol is drawn
  // after it, outside that call.
  paintInRowBands(painter, rect(), [&] { painter.fillPath(tile, fill); });
  // Centres the symbol on the tile: (56 - 34) / 2 = 11 pixels on each side.
  const int inset = (tileSize - symbolSize) / 2;
  painter.drawPixmap(inset, inset, IconRegistry::tintedPixmap(symbol_, colour, symbolSize, devicePixelRatioF()));
}

ToolScreenFrame::ToolScreenFrame(std::string_view symbol, ThemedColor colour, const QString& title,
                                 const QString& description, QWidget* parent)
    : QScrollArea(parent) {
  setObjectName(QStringLiteral("toolScreen"));
  setFrameShape(QFrame::NoFrame);
  setWidgetResizable(true);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The window's background shows through the scroll area and the column.
  viewport()->setAutoFillBackground(false);

  auto* body = new QWidget;
  body->setObjectName(QStringLiteral("toolScreenBody"));
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(padding, padding, padding, padding);
  column->setSpacing(spacing);

  auto* header = new QHBoxLayout;
  header->setSpacing(16);
  // The colour is moved into the tile, so it is not used again in this constructor.
  header->addWidget(new SymbolTile(symbol, std::move(colour), body), 0, Qt::AlignVCenter);
  auto* titles = new QVBoxLayout;
  titles->setSpacing(4);
  title_ = new StyledLabel(title, TextStyle::largeTitle, Foreground::primary, body);
  title_->setObjectName(QStringLiteral("screenTitle"));
  title_->setWeight(QFont::DemiBold);
  description_ = new StyledLabel(description, TextStyle::body, Foreground::secondary, body);
  description_->setObjectName(QStringLiteral("screenDescription"));
  description_->setWordWrap(true);
  titles->addWidget(title_);
  titles->addWidget(description_);
  // Stretch 1 lets the titles take all spare width, which pushes the controls layout to the
  // header's trailing end.
  header->addLayout(titles, 1);
  controls_ = new QHBoxLayout;
  controls_->setSpacing(8);
  header->addLayout(controls_);
  column->addLayout(header);

  content_ = new QVBoxLayout;
  content_->setSpacing(spacing);
  column->addLayout(content_);
  // The column keeps to the top when it is shorter than the view.
  column->addStretch(1);

  // Set only after the whole column is built; the scroll area then owns the body.
  setWidget(body);
  body->setAutoFillBackground(false);
}

// The content layout sits before the column's final stretch, so each widget added here lands below
// earlier ones and above the empty space.
void ToolScreenFrame::addContent(QWidget* widget, int stretch, Qt::Alignment alignment) {
  content_->addWidget(widget, stretch, alignment);
}

}  // namespace morvantide::app
