#include "app/kit/reveal_button.h"

#include <QEvent>

#include "app/kit/icon_registry.h"

namespace morvantide::app {

RevealButton::RevealButton(platform::Workspace& workspace, std::filesystem::path item, QWidget* parent)
    : QToolButton(parent), workspace_(workspace), item_(std::move(item)) {
  setObjectName(QStringLiteral("revealButton"));
  const QString label = QStringLiteral("Show in File Manager");
  setToolTip(label);
  setAccessibleName(label);
  setAutoRaise(true);
  setFocusPolicy(Qt::TabFocus);
  setIconSize(QSize(16, 16));
  refreshSymbol();
  connect(this, &QToolButton::clicked, this, [this] { workspace_.activateFileViewerSelecting({item_}); });
}

void RevealButton::changeEvent(QEvent* event) {
  QToolButton::changeEvent(event);
  if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange) refreshSymbol();
}

void RevealButton::refreshSymbol() {
  setIcon(IconRegistry::tintedIcon("magnifyingglass", palette().color(QPalette::ButtonText)));
}

}  // namespace morvantide::app
