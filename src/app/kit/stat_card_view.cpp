#include "app/kit/stat_card_view.h"

#include <QFontInfo>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace morvantide::app {

StatCardView::StatCardView(const QString& title, const QString& value, const std::optional<QString>& subtitle,
                           std::string_view systemImage, ThemedColor tint, QWidget* parent)
    : StatCardView(new QWidget, title, value, subtitle, systemImage, std::move(tint), parent) {}

StatCardView::StatCardView(QWidget* body, const QString& title, const QString& value,
                           const std::optional<QString>& subtitle, std::string_view systemImage, ThemedColor tint,
                           QWidget* parent)
    : GlassCard(body, parent) {
  setObjectName(QStringLiteral("statCard"));
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(10);

  // The symbol at the size of the title3 text, alone on its row at the leading edge.
  const int symbolSize = QFontInfo(Typography::font(TextStyle::title3)).pixelSize() + 3;
  symbol_ = new SymbolView(systemImage, std::move(tint), symbolSize, body);
  symbol_->setObjectName(QStringLiteral("statCardSymbol"));
  auto* symbolRow = new QHBoxLayout;
  symbolRow->addWidget(symbol_);
  symbolRow->addStretch(1);
  column->addLayout(symbolRow);

  value_ = new StyledLabel(value, TextStyle::body, Foreground::primary, body);
  value_->setObjectName(QStringLiteral("statCardValue"));
  value_->setFixedFont(26, QFont::DemiBold);
  value_->setWordWrap(true);
  column->addWidget(value_);

  title_ = new StyledLabel(title, TextStyle::subheadline, Foreground::secondary, body);
  title_->setObjectName(QStringLiteral("statCardTitle"));
  title_->setWordWrap(true);
  column->addWidget(title_);

  subtitle_ = new StyledLabel(subtitle.value_or(QString()), TextStyle::caption, Foreground::tertiary, body);
  subtitle_->setObjectName(QStringLiteral("statCardSubtitle"));
  subtitle_->setWordWrap(true);
  subtitle_->setVisible(subtitle.has_value());
  column->addWidget(subtitle_);
  // A card made taller than its content (beside a taller one) keeps its content at the top.
  column->addStretch(1);

  // The card takes the width it is offered, its content hugging the leading edge.
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
}

void StatCardView::setValue(const QString& value) { value_->setText(value); }

void StatCardView::setSubtitle(const std::optional<QString>& subtitle) {
  subtitle_->setText(subtitle.value_or(QString()));
  subtitle_->setVisible(subtitle.has_value());
}

std::optional<QString> StatCardView::subtitle() const {
  if (subtitle_->isHidden()) return std::nullopt;
  return subtitle_->text();
}

}  // namespace morvantide::app
