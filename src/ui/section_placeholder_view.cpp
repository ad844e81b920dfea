#include "ui/section_placeholder_view.h"

#include <QVBoxLayout>

#include "app/styled_label.h"
#include "app/symbol_view.h"
#include "app/text_formats.h"

namespace morvantide::ui {

SectionPlaceholderView::SectionPlaceholderView(app::SidebarSection section, QWidget* parent) : QWidget(parent) {
  const auto title = app::rawValue(section);
  // The object name carries the section's raw value, so placeholders of sections with different
  // raw values get different names.
  setObjectName(QStringLiteral("placeholder-") + app::toQString(title));
  auto* column = new QVBoxLayout(this);
  column->setSpacing(16);
  column->addStretch(1);
  auto* symbol = new app::SymbolView(app::systemImage(section), app::accentColor(section), 64, this);
  symbol->setObjectName(QStringLiteral("placeholderSymbol"));
  column->addWidget(symbol, 0, Qt::AlignHCenter);
  auto* heading = new app::StyledLabel(app::toQString(title), app::TextStyle::largeTitle, app::Foreground::primary, this);
  heading->setObjectName(QStringLiteral("placeholderTitle"));
  heading->setAlignment(Qt::AlignHCenter);
  column->addWidget(heading, 0, Qt::AlignHCenter);
  column->addStretch(1);
}

}  // namespace morvantide::ui
