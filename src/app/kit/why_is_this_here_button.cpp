/*
 * Shows a question-mark tool button that, each time it is clicked while no popup is open, asks its
 * Explain callback about the item and builds a new ExplanationPopup. The popup holds the name, the
 * location when one is set, a verdict coloured by the entry's safeToDelete, and the explanation,
 * all as plain text. The popup is a Qt::Popup child of the button, deleted when it closes, and
 * held in a QPointer, so popup_ reads null once it is gone. The button's icon is re-tinted from
 * the palette whenever the palette changes.
 */
#include "app/kit/why_is_this_here_button.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

#include "app/kit/accessible_role.h"
#include "app/kit/elided_label.h"
#include "app/kit/icon_registry.h"
#include "app/kit/platform_terms.h"
#include "app/kit/styled_label.h"
#include "app/kit/symbol_view.h"
#include "app/kit/text_formats.h"
#include "app/kit/vesk_palette.h"

namespace morvantide::app {
namespace {

constexpr int kSymbolSize = 16;
constexpr int kVerdictSymbolSize = 12;

// The popup's panel: the window colour inside a one-pixel border, so that it stands apart from
// the window under it in either appearance.
class ExplanationPopup final : public QFrame {
 public:
  // Parenting to the button ties the popup's life to it; Qt::Popup makes it close on a click
  // outside or on Escape.
  explicit ExplanationPopup(QWidget* button) : QFrame(button, Qt::Popup | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("whyPopup"));
    // Closing deletes it, which clears popup_ and lets the next click build a new one.
    setAttribute(Qt::WA_DeleteOnClose);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    painter.setPen(palette().color(QPalette::Mid));
    // Shrunk by one pixel so that the border's right and bottom edges fall inside the widget
    // rather than just outside it.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
  }
};

StyledLabel* plainLabel(const QString& text, TextStyle style, QWidget* parent) {
  auto* label = new StyledLabel(text, style, Foreground::primary, parent);
  // Names and explanations are shown as they are, never read as markup.
  label->setTextFormat(Qt::PlainText);
  return label;
}

}  // namespace

WhyIsThisHereButton::WhyIsThisHereButton(const QString& itemName, engine::CleanCategory category, Explain explain,
                                         QWidget* parent)
    : QToolButton(parent), itemName_(itemName), category_(category), explain_(std::move(explain)) {
  setObjectName(QStringLiteral("whyButton"));
  setToolTip(QStringLiteral("Why is this here?"));
  // Called with an empty location so the accessible name is set before any location is known.
  setLocation({});
  setAutoRaise(true);
  // Reachable with Tab, while a mouse click does not move the focus onto it.
  setFocusPolicy(Qt::TabFocus);
  setIconSize(QSize(kSymbolSize, kSymbolSize));
  refreshSymbol();
  connect(this, &QToolButton::clicked, this, &WhyIsThisHereButton::showExplanation);
}

void WhyIsThisHereButton::setLocation(const QString& location) {
  location_ = location;
  // Reapplied on every change so that what a screen reader hears follows the current location.
  setAccessibleRowButton(this, QStringLiteral("Why is %1 here?"), itemName_, {location});
}

// The QPointer is null once the popup has been deleted, and a popup that exists may still be
// hidden, so both are checked.
bool WhyIsThisHereButton::isShowingExplanation() const { return popup_ != nullptr && popup_->isVisible(); }

void WhyIsThisHereButton::changeEvent(QEvent* event) {
  QToolButton::changeEvent(event);
  // The icon's colour is taken from the palette, so it is drawn again when either this widget's
  // palette or the application's changes.
  if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange) refreshSymbol();
}

void WhyIsThisHereButton::refreshSymbol() {
  setIcon(IconRegistry::tintedIcon("questionmark.circle", Typography::foreground(Foreground::secondary, palette())));
}

void WhyIsThisHereButton::showExplanation() {
  // A click only ever opens: the popup closes itself.
  if (isShowingExplanation()) return;
  // The callback is asked only here, once per opening, never when the button is made.
  const auto entry = explain_(itemName_.toStdString(), category_);

  auto* popup = new ExplanationPopup(this);
  auto* column = new QVBoxLayout(popup);
  column->setContentsMargins(popupPadding, popupPadding, popupPadding, popupPadding);
  column->setSpacing(10);

  auto* nameRow = new QHBoxLayout;
  nameRow->setSpacing(6);
  nameRow->addWidget(new SymbolView("sparkles", VeskPalette::gold, kSymbolSize, popup), 0, Qt::AlignVCenter);
  // Middle elision keeps both the start and the end of a long name visible.
  auto* name = new ElidedLabel(itemName_, TextStyle::headline, Foreground::primary, Qt::ElideMiddle, popup);
  name->setObjectName(QStringLiteral("whyName"));
  name->setTextFormat(Qt::PlainText);
  nameRow->addWidget(name, 1);
  column->addLayout(nameRow);
  if (!location_.isEmpty()) {
    // The whole path, broken after any separator where the width runs out.
    QString breakable = location_;
    breakable.replace(QLatin1Char('/'), QStringLiteral("/\u200b"));
    auto* where = new StyledLabel(breakable, TextStyle::caption, Foreground::secondary, popup);
    where->setObjectName(QStringLiteral("whyLocation"));
    where->setTextFormat(Qt::PlainText);
    where->setWordWrap(true);
    where->setAccessibleName(location_);
    column->addWidget(where);
  }

  // Chosen once per opening; the symbol and the verdict text share it.
  const ThemedColor verdictColour =
      entry.safeToDelete ? ThemedColor(VeskPalette::emerald) : ThemedColor(VeskPalette::amber);
  auto* verdictRow = new QHBoxLayout;
  verdictRow->setSpacing(4);
  auto* verdictSymbol = new SymbolView(entry.safeToDelete ? "checkmark.circle.fill" : "exclamationmark.triangle.fill",
                                       verdictColour, kVerdictSymbolSize, popup);
  verdictSymbol->setObjectName(QStringLiteral("whyVerdictSymbol"));
  verdictRow->addWidget(verdictSymbol, 0, Qt::AlignVCenter);
  auto* verdict =
      plainLabel(entry.safeToDelete ? QStringLiteral("Safe to delete") : QStringLiteral("Worth a second look"),
                 TextStyle::caption, popup);
  verdict->setObjectName(QStringLiteral("whyVerdict"));
  verdict->setWeight(QFont::DemiBold);
  verdict->setTint(verdictColour);
  verdictRow->addWidget(verdict, 1);
  column->addLayout(verdictRow);

  auto* explanation = plainLabel(toQString(adaptToPlatform(entry.explanation)), TextStyle::callout, popup);
  explanation->setObjectName(QStringLiteral("whyExplanation"));
  // Wrapping together with the fixed width is what lets totalHeightForWidth below give the needed
  // height.
  explanation->setWordWrap(true);
  column->addWidget(explanation);

  // The width is fixed; the height is what the wrapped explanation needs at that width.
  popup->setFixedWidth(popupWidth);
  popup->setFixedHeight(column->totalHeightForWidth(popupWidth));

  // Under the button, centred on it, kept inside the screen; above it where there is no room below.
  const QRect area = screen() != nullptr ? screen()->availableGeometry() : QRect();
  const QPoint below = mapToGlobal(QPoint(width() / 2, height()));
  // Centres the popup on the button: for a button centre at x = 500, the popup starts at 500 - 160
  // = 340.
  QPoint at(below.x() - popupWidth / 2, below.y());
  if (area.isValid()) {
    // Keeps the popup within the screen's width. The std::max keeps the upper bound from falling
    // below the lower one on a screen narrower than 320, which std::clamp requires.
    at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() + 1 - popupWidth)));
    // When the popup would run past the bottom, it is moved so that its bottom edge meets the
    // button's top edge.
    if (at.y() + popup->height() > area.bottom() + 1) at.setY(mapToGlobal(QPoint(0, 0)).y() - popup->height());
  }
  popup->move(at);
  // Stored before show() so that isShowingExplanation already sees the popup when it appears.
  popup_ = popup;
  popup->show();
}

}  // namespace morvantide::app
