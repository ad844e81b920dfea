/*
 * Provides widgets that the system screens share: stat cards built from system_cards::StatCard
 * values, row columns that are emptied and refilled on each reading, notes, a label whose colour
 * follows the palette, a process list section and a painted on/off switch. Cards and data labels
 * set their value text to plain text, so names read from the machine are never treated as markup.
 * Row containers are refilled through clearRows, which removes each item and defers the deletion
 * of its widget.
 */
#include "ui/system/system_screen_parts.h"

#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/kit/elided_label.h"
#include "app/kit/glass_card.h"
#include "app/kit/stat_card_grid.h"
#include "app/kit/stat_card_view.h"
#include "app/kit/symbol_view.h"

namespace morvantide::ui::system_parts {
namespace {

constexpr int kNoteSpacing = 10;
constexpr int kNoteSymbolSize = 18;
constexpr int kRowSpacing = 12;
constexpr int kTrackWidth = 36;
constexpr int kTrackHeight = 20;
constexpr int kSwitchGap = 8;
// A snapshot card takes the width it is offered, up to this.
constexpr int kSnapshotCardWidth = 260;

// Makes the card's value plain text: a network's or a disk's name is shown as it is.
void plainValue(app::StatCardView* card) {
  // The value label is found by its object name; if the card has no child of that name, nothing
  // changes.
  if (auto* value = card->findChild<QLabel*>(QStringLiteral("statCardValue"))) value->setTextFormat(Qt::PlainText);
}

}  // namespace

void clearRows(QLayout* rows) {
  // takeAt(0) returns null once the layout is empty, which ends the loop; taking from the front
  // each time empties it whatever the count.
  while (auto* item = rows->takeAt(0)) {
    // deleteLater frees the widget only after control returns to the event loop, so a widget still
    // handling an event is not deleted under it.
    if (auto* widget = item->widget()) widget->deleteLater();
    // After takeAt the layout item belongs to the caller, so it is deleted here.
    delete item;
  }
}

QColor secondaryTextColour() {
  // The colour comes from the application palette on each call, so a palette change is picked up
  // on the next paint.
  return app::Typography::foreground(app::Foreground::secondary, QGuiApplication::palette());
}

QColor tertiaryTextColour() {
  return app::Typography::foreground(app::Foreground::tertiary, QGuiApplication::palette());
}

QPushButton* makeRefreshButton() {
  auto* button = new QPushButton(QStringLiteral("Refresh"));
  button->setObjectName(QStringLiteral("refreshButton"));
  return button;
}

app::StyledLabel* makeDataLabel(const QString& text, app::TextStyle style, app::Foreground level) {
  auto* label = new app::StyledLabel(text, style, level);
  label->setTextFormat(Qt::PlainText);
  return label;
}

app::StatCardView* makeCard(const system_cards::StatCard& card) {
  auto* view = new app::StatCardView(card.title, card.value, card.subtitle, card.symbol, app::ThemedColor(card.tint));
  plainValue(view);
  return view;
}

app::StatCardView* makeSnapshotCard(const QString& title, std::string_view symbol, system_cards::Tint tint,
                                    const QString& objectName) {
  // The card starts with an empty value and no subtitle; its figure is filled in later.
  auto* card = makeCard({title, QString(), std::nullopt, symbol, tint});
  card->setObjectName(objectName);
  card->setFixedWidth(kSnapshotCardWidth);
  return card;
}

void showCards(app::StatCardGrid& grid, const std::vector<system_cards::StatCard>& cards) {
  // Clearing first leaves the grid with exactly the given cards, in order. When addCard returns
  // null, that card's value keeps the grid's own text format.
  grid.clear();
  for (const auto& card : cards) {
    if (auto* view = grid.addCard(card.title, card.value, card.subtitle, card.symbol, app::ThemedColor(card.tint))) {
      plainValue(view);
    }
  }
}

QWidget* makeRowsCard(int spacing, QVBoxLayout*& rows) {
  auto* column = new QWidget;
  // The column layout is handed back through rows, so the caller can add and clear rows later
  // while the returned card owns the column.
  rows = new QVBoxLayout(column);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(spacing);
  return new app::GlassCard(column);
}

QWidget* makeNote(std::string_view symbol, app::ThemedColor tint, const QString& text) {
  auto* note = new QWidget;
  auto* row = new QHBoxLayout(note);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(kNoteSpacing);
  // Top alignment keeps the symbol level with the first line when the text wraps.
  row->addWidget(new app::SymbolView(symbol, std::move(tint), kNoteSymbolSize), 0, Qt::AlignTop);
  auto* label = new app::StyledLabel(text, app::TextStyle::body);
  label->setObjectName(QStringLiteral("noteText"));
  label->setWordWrap(true);
  // Stretch 1 gives the text all the spare width; the symbol keeps its own size.
  row->addWidget(label, 1, Qt::AlignTop);
  return note;
}

TintedText::TintedText(const QString& text, app::TextStyle style, app::ThemedColor tint, QWidget* parent)
    : QLabel(text, parent), tint_(std::move(tint)) {
  setFont(app::Typography::font(style));
  // The label paints with the WindowText role, which is the role applyTint sets.
  setForegroundRole(QPalette::WindowText);
  applyTint();
}

void TintedText::changeEvent(QEvent* event) {
  QLabel::changeEvent(event);
  // A palette change on this label or on the application resolves the tint again, so the colour
  // follows a theme change.
  if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange) applyTint();
}

void TintedText::applyTint() {
  const QColor colour = tint_.resolve();
  // setPalette sends this label a PaletteChange, which calls applyTint again; this check ends that
  // second round instead of looping.
  if (palette().color(QPalette::WindowText) == colour) return;
  QPalette own = palette();
  own.setColor(QPalette::WindowText, colour);
  setPalette(own);
}

ProcessSection::ProcessSection(const QString& heading, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("processSection"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(kRowSpacing);
  auto* title = new app::StyledLabel(heading, app::TextStyle::headline);
  title->setObjectName(QStringLiteral("processHeading"));
  column->addWidget(title);
  // The rows get their own layout inside the column, so setRows can clear them without touching
  // the heading.
  rows_ = new QVBoxLayout;
  rows_->setContentsMargins(0, 0, 0, 0);
  rows_->setSpacing(kRowSpacing);
  column->addLayout(rows_);
}

void ProcessSection::setRows(const std::vector<QWidget*>& rows) {
  clearRows(rows_);
  // Adding a row to the layout reparents it to the section, which then owns it.
  for (auto* row : rows) rows_->addWidget(row);
}

QWidget* ProcessSection::makeRow(const QString& name, const std::vector<QWidget*>& trailing) {
  auto* row = new QWidget;
  row->setObjectName(QStringLiteral("processRow"));
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(0, 0, 0, 0);
  // Right elision keeps a long process name on one line instead of pushing the trailing widgets
  // out.
  auto* label = new app::ElidedLabel(name, app::TextStyle::body, app::Foreground::primary, Qt::ElideRight);
  label->setObjectName(QStringLiteral("processName"));
  label->setTextFormat(Qt::PlainText);
  line->addWidget(label, 1);
  // Trailing widgets get stretch 0, so they keep their natural size, centred vertically against
  // the name.
  for (auto* widget : trailing) line->addWidget(widget, 0, Qt::AlignVCenter);
  return row;
}

SwitchToggle::SwitchToggle(const QString& text, QWidget* parent) : QAbstractButton(parent) {
  setText(text);
  setCheckable(true);
  setCursor(Qt::PointingHandCursor);
  // With a fixed size policy the switch always takes its sizeHint.
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize SwitchToggle::sizeHint() const {
  const QFontMetrics metrics(font());
  // Width is the text, the gap and the track; height is the taller of a text line and the track,
  // plus 4. A 60-pixel text gives 60 + 8 + 36 = 104 wide, and a 16-pixel line gives 20 + 4 = 24
  // high.
  return {metrics.horizontalAdvance(text()) + kSwitchGap + kTrackWidth, std::max(metrics.height(), kTrackHeight) + 4};
}

void SwitchToggle::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QPalette& colours = palette();
  const QFontMetrics metrics(font());
  const int textWidth = metrics.horizontalAdvance(text());
  // While the switch is disabled, its label is drawn in the palette's disabled colour group.
  painter.setPen(colours.color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
  painter.drawText(QRect(0, 0, textWidth, height()), Qt::AlignVCenter | Qt::AlignLeft, text());

  const QRectF track(textWidth + kSwitchGap, (height() - kTrackHeight) / 2.0, kTrackWidth, kTrackHeight);
  QColor trackColour = colours.color(QPalette::Highlight);
  if (!isChecked()) {
    // When off, the track uses the text colour at a quarter opacity instead of the highlight.
    trackColour = colours.color(QPalette::WindowText);
    trackColour.setAlphaF(0.25f);
  }
  // While pressed, either track colour is divided in brightness by 1.15, to about 87% of its
  // value.
  if (isDown()) trackColour = trackColour.darker(115);
  painter.setPen(Qt::NoPen);
  painter.setBrush(trackColour);
  // A corner radius of half the height turns the track into a pill.
  painter.drawRoundedRect(track, kTrackHeight / 2.0, kTrackHeight / 2.0);
  constexpr qreal inset = 2;
  // The knob is the track height less the inset on both sides: 20 − 2 × 2 = 16 pixels.
  const qreal knob = kTrackHeight - 2 * inset;
  // When checked, the knob sits 2 pixels in from the right end; when unchecked, 2 pixels in from
  // the left.
  const qreal x = isChecked() ? track.right() - inset - knob : track.left() + inset;
  painter.setBrush(Qt::white);
  painter.drawEllipse(QRectF(x, track.top() + inset, knob, knob));
}

}  // namespace morvantide::ui::system_parts
