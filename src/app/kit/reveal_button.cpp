/*
 * Links list rows to the file manager through the platform workspace. revealInFileManager asks it
 * to select one item. showFolderInFileManager asks it for a folder address, with a local folder as
 * fallback. Both give the workspace a callback that raises a warning box when nothing showed the
 * place. RevealButton calls revealInFileManager with its own path when clicked, names itself for
 * screen readers, and redraws its tinted symbol when its palette changes.
 */
#include "app/kit/reveal_button.h"

#include <QDir>
#include <QEvent>
#include <QFile>
#include <QMessageBox>
#include <QPointer>

#include <functional>

#include "app/kit/accessible_role.h"
#include "app/kit/confirmation_dialog.h"
#include "app/kit/icon_registry.h"

namespace morvantide::app {
namespace {

// Says over `context`'s window that no file manager showed what lies at `place`.
void tellNotShown(QWidget* context, const std::filesystem::path& place) {
  // Parented to the window and opened with open(), the box does not block the caller, and
  // WA_DeleteOnClose frees it once dismissed.
  auto* box = new QMessageBox(context->window());
  box->setObjectName(QStringLiteral("notShownMessage"));
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setIcon(QMessageBox::Warning);
  box->setWindowTitle(QStringLiteral("Show in File Manager"));
  setPlainTexts(box, QStringLiteral("No file manager could show the item."),
                QStringLiteral("No file manager answered, and its folder could not be opened. It is at %1.")
                    .arg(QDir::toNativeSeparators(QFile::decodeName(place.c_str()))));
  box->setStandardButtons(QMessageBox::Ok);
  box->open();
}

// What runs when nothing showed `place`: the message, while `context` is there.
std::function<void()> toldOver(QWidget* context, std::filesystem::path place) {
  // QPointer reads null once the widget is destroyed, so a late callback shows nothing. The path
  // is moved into the lambda so it outlives the caller's argument.
  return [context = QPointer<QWidget>(context), place = std::move(place)] {
    if (context) tellNotShown(context, place);
  };
}

}  // namespace

void revealInFileManager(QWidget* context, platform::Workspace& workspace, const std::filesystem::path& item) {
  workspace.activateFileViewerSelecting({item}, toldOver(context, item));
}

void showFolderInFileManager(QWidget* context, platform::Workspace& workspace, const std::string& address,
                             const std::filesystem::path& fallback) {
  // The message names the local fallback folder, never the address.
  workspace.showFolder(address, fallback, toldOver(context, fallback));
}

RevealButton::RevealButton(platform::Workspace& workspace, std::filesystem::path item, QWidget* parent)
    : QToolButton(parent), workspace_(workspace), item_(std::move(item)) {
  setObjectName(QStringLiteral("revealButton"));
  setToolTip(QStringLiteral("Show in File Manager"));
  // A path ending in a separator has no file name: "/home/u/cache/" is named by the whole path
  // rather than an empty string.
  describeItem(QFile::decodeName((item_.has_filename() ? item_.filename() : item_).c_str()),
              {QDir::toNativeSeparators(QFile::decodeName(item_.c_str()))});
  setAutoRaise(true);
  setFocusPolicy(Qt::TabFocus);
  setIconSize(QSize(16, 16));
  refreshSymbol();
  // The lambda uses workspace_ by reference on every click, which is why the workspace must
  // outlive the button.
  connect(this, &QToolButton::clicked, this, [this] { revealInFileManager(this, workspace_, item_); });
}

void RevealButton::describeItem(const QString& name, const QStringList& details) {
  setAccessibleRowButton(this, QStringLiteral("Show %1 in File Manager"), name, details);
}

void RevealButton::changeEvent(QEvent* event) {
  QToolButton::changeEvent(event);
  // The tinted icon holds a fixed colour, so it is rebuilt when the widget's own palette or the
  // application's palette changes.
  if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange) refreshSymbol();
}

void RevealButton::refreshSymbol() {
  setIcon(IconRegistry::tintedIcon("magnifyingglass", palette().color(QPalette::ButtonText)));
}

}  // namespace morvantide::app
