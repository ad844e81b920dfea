#include "app/kit/application_style.h"

#include <QApplication>
#include <QIconEngine>
#include <QPointer>
#include <QStyleFactory>
#include <QStyleOption>

#include <optional>
#include <string_view>

#include "app/kit/icon_registry.h"
#include "app/kit/row_bands.h"

namespace morvantide::app {
namespace {

// The symbols the alerts and the file chooser show, drawn from the window's own drawings; none
// for the icons left to the base style. Back and forward point the way the text runs.
std::optional<std::string_view> ownSymbol(QStyle::StandardPixmap icon, Qt::LayoutDirection direction) {
  const bool rightToLeft = direction == Qt::RightToLeft;
  switch (icon) {
    case QStyle::SP_MessageBoxWarning: return "exclamationmark.triangle";
    case QStyle::SP_MessageBoxQuestion: return "questionmark.bubble";
    case QStyle::SP_MessageBoxInformation: return "info.bubble";
    case QStyle::SP_MessageBoxCritical: return "xmark.octagon.fill";
    case QStyle::SP_ArrowBack: return rightToLeft ? "chevron.forward" : "chevron.backward";
    case QStyle::SP_ArrowForward: return rightToLeft ? "chevron.backward" : "chevron.forward";
    case QStyle::SP_FileDialogToParent: return "chevron.up";
    case QStyle::SP_FileDialogNewFolder: return "folder.badge.plus";
    case QStyle::SP_FileDialogDetailedView: return "list.bullet.rectangle";
    case QStyle::SP_FileDialogListView: return "list.bullet";
    default: return std::nullopt;
  }
}

// A standard icon of a style, asked of the style the first time it is drawn or measured, with the
// option it was asked with (a copy; what the style reads of it for an icon, the direction and the
// palette, is in every option) and its widget while that lives; the application's current style
// answers should that style be gone by then.
class StandardIconOnFirstUse final : public QIconEngine {
 public:
  StandardIconOnFirstUse(QStyle* style, QStyle::StandardPixmap which, const QStyleOption* option,
                         const QWidget* widget)
      : style_(style),
        which_(which),
        option_(option != nullptr ? std::optional<QStyleOption>(*option) : std::nullopt),
        widget_(const_cast<QWidget*>(widget)) {}

  QIconEngine* clone() const override { return new StandardIconOnFirstUse(*this); }
  QString key() const override { return QStringLiteral("morvantide-standard-icon"); }
  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    loaded().paint(painter, rect, Qt::AlignCenter, mode, state);
  }
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return loaded().pixmap(size, mode, state);
  }
  QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return loaded().actualSize(size, mode, state);
  }
  QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
    return loaded().availableSizes(mode, state);
  }
  bool isNull() override { return loaded().isNull(); }

 private:
  const QIcon& loaded() {
    if (!icon_) {
      const QStyle* style = style_ ? style_.data() : QApplication::style();
      icon_ = style->standardIcon(which_, option_ ? &*option_ : nullptr, widget_.data());
    }
    return *icon_;
  }

  QPointer<QStyle> style_;
  QStyle::StandardPixmap which_;
  std::optional<QStyleOption> option_;
  QPointer<QWidget> widget_;
  std::optional<QIcon> icon_;
};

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

void ApplicationStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                   const QWidget* widget) const {
  if ((element != CE_ProgressBarGroove && element != CE_ProgressBarContents) || painter == nullptr) {
    QProxyStyle::drawControl(element, option, painter, widget);
    return;
  }
  // A busy bar's stripes are many lines in every row: pieces a few stripes wide.
  constexpr int kStripeColumns = 32;
  paintInRowBandImages(
      *painter, option->rect, [&](QPainter& piece) { QProxyStyle::drawControl(element, option, &piece, widget); },
      kStripeColumns);
}

void ApplicationStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                          QPainter* painter, const QWidget* widget) const {
  if (control != CC_ScrollBar || painter == nullptr) {
    QProxyStyle::drawComplexControl(control, option, painter, widget);
    return;
  }
  // The style clips the groove to itself as it draws its edge, so its bands are images.
  paintInRowBandImages(*painter, option->rect, [&](QPainter& band) {
    QProxyStyle::drawComplexControl(control, option, &band, widget);
  });
}

QIcon ApplicationStyle::standardIcon(StandardPixmap icon, const QStyleOption* option, const QWidget* widget) const {
  const Qt::LayoutDirection direction = option != nullptr   ? option->direction
                                        : widget != nullptr ? widget->layoutDirection()
                                                            : QApplication::layoutDirection();
  if (const auto symbol = ownSymbol(icon, direction)) {
    if (QIcon own = IconRegistry::icon(*symbol); !own.isNull()) return own;
  }
  return QIcon(new StandardIconOnFirstUse(baseStyle(), icon, option, widget));
}

int ApplicationStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                                QStyleHintReturn* returnData) const {
  // A dialog's buttons say what they do in words; a desktop theme's symbols beside them would be
  // the only ones of the window not its own.
  if (hint == SH_DialogButtonBox_ButtonsHaveIcons) return 0;
  return QProxyStyle::styleHint(hint, option, widget, returnData);
}

void installApplicationStyle() {
  if (qobject_cast<ApplicationStyle*>(QApplication::style()) != nullptr) return;
  QStyle* base = QStyleFactory::create(QApplication::style()->name());
  if (base == nullptr) base = QStyleFactory::create(QStringLiteral("Fusion"));
  QApplication::setStyle(new ApplicationStyle(base));
}

}  // namespace morvantide::app
