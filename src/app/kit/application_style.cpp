#include "app/kit/application_style.h"

#include <QApplication>
#include <QStyleFactory>
#include <QStyleOption>

namespace morvantide::app {
namespace {

// Two fifths of the way from the field's background to its text: clear against a light window
// and a dark one alike, and still apart from the tick drawn in the text colour.
QColor frameColour(const QPalette& palette) {
  QColor base = palette.color(QPalette::Base);
  // A field drawn over its parent (a list showing the window through) has the window behind it.
  if (base.alpha() < 255) base = palette.color(QPalette::Window);
  const QColor text = palette.color(QPalette::Text);
  const auto mix = [](int from, int to) { return from + (to - from) * 40 / 100; };
  return {mix(base.red(), text.red()), mix(base.green(), text.green()), mix(base.blue(), text.blue())};
}

}  // namespace

ApplicationStyle::ApplicationStyle(QStyle* base) : QProxyStyle(base) {}

void ApplicationStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                     const QWidget* widget) const {
  const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
  if (element != PE_IndicatorCheckBox || button == nullptr) {
    QProxyStyle::drawPrimitive(element, option, painter, widget);
    return;
  }
  // The style draws the indicator's frame a shade darker than the window colour of the option's
  // palette: that colour is set a shade lighter than the frame wanted.
  QStyleOptionButton framed(*button);
  framed.palette.setColor(QPalette::Window, frameColour(button->palette).lighter(140));
  QProxyStyle::drawPrimitive(element, &framed, painter, widget);
}

void installApplicationStyle() {
  if (qobject_cast<ApplicationStyle*>(QApplication::style()) != nullptr) return;
  QStyle* base = QStyleFactory::create(QApplication::style()->name());
  if (base == nullptr) base = QStyleFactory::create(QStringLiteral("Fusion"));
  QApplication::setStyle(new ApplicationStyle(base));
}

}  // namespace morvantide::app
