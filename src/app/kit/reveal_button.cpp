#include "app/kit/reveal_button.h"

#include <QDir>
#include <QEvent>
#include <QFile>
#include <QMessageBox>
#include <QPointer>

#include "app/kit/confirmation_dialog.h"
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
  connect(this, &QToolButton::clicked, this, [this] {
    workspace_.activateFileViewerSelecting({item_}, [button = QPointer<RevealButton>(this)] {
      if (button) button->tellNotShown();
    });
  });
}

void RevealButton::tellNotShown() {
  auto* box = new QMessageBox(window());
  box->setObjectName(QStringLiteral("notShownMessage"));
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setIcon(QMessageBox::Warning);
  box->setWindowTitle(QStringLiteral("Show in File Manager"));
  setPlainTexts(box, QStringLiteral("No file manager could show the item."),
                QStringLiteral("No file manager answered, and its folder could not be opened. It is at %1.")
                    .arg(QDir::toNativeSeparators(QFile::decodeName(item_.c_str()))));
  box->setStandardButtons(QMessageBox::Ok);
  box->open();
}

void RevealButton::changeEvent(QEvent* event) {
  QToolButton::changeEvent(event);
  if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange) refreshSymbol();
}

void RevealButton::refreshSymbol() {
  setIcon(IconRegistry::tintedIcon("magnifyingglass", palette().color(QPalette::ButtonText)));
}

}  // namespace morvantide::app
