#pragma once

#include <optional>
#include <string_view>

#include "app/kit/glass_card.h"
#include "app/kit/styled_label.h"
#include "app/kit/symbol_view.h"
#include "app/kit/themed_color.h"

namespace morvantide::app {

// A card that shows one figure: the symbol in the top leading corner, the figure in large type,
// its label below and an optional note under the label. Texts are shown as given. The tint
// colours the symbol only.
class StatCardView : public GlassCard {
  Q_OBJECT

 public:
  StatCardView(const QString& title, const QString& value, const std::optional<QString>& subtitle,
               std::string_view systemImage, ThemedColor tint = ThemedColor::accent(), QWidget* parent = nullptr);

  // Live figures change the value and the note in place.
  void setValue(const QString& value);
  void setSubtitle(const std::optional<QString>& subtitle);

  QString value() const { return value_->text(); }
  QString title() const { return title_->text(); }
  std::optional<QString> subtitle() const;

 private:
  StatCardView(QWidget* body, const QString& title, const QString& value, const std::optional<QString>& subtitle,
               std::string_view systemImage, ThemedColor tint, QWidget* parent);

  SymbolView* symbol_;
  StyledLabel* value_;
  StyledLabel* title_;
  StyledLabel* subtitle_;
};

}  // namespace morvantide::app
