/*
 * Opens addresses and folders on the desktop, and asks a file manager over the session bus to show
 * folders or select items. Every path goes out as a fully encoded file URL. Each file manager
 * request carries a fallback that opens folders through opener_ when the bus is down or the call
 * fails, and that calls notShown when an open fails. The fallbacks hold their own copies of
 * opener_, so they can run after the workspace is gone.
 */
#include "platform/linux/desktop_workspace.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QFile>
#include <QStringList>
#include <QUrl>

#include <algorithm>

#include "platform/paths.h"

namespace morvantide::platform {
namespace {

// A file manager started on demand by the bus needs a moment; one that has not answered by then
// is taken as absent.
constexpr int kFileManagerTimeoutMilliseconds = 10000;

QUrl fileUrl(const std::filesystem::path& path) {
  // decodeName reads the path's bytes in the local 8-bit encoding before QUrl encodes them.
  return QUrl::fromLocalFile(QFile::decodeName(standardPathText(path).c_str()));
}

std::string encoded(const QUrl& url) { return url.toString(QUrl::FullyEncoded).toStdString(); }

bool openWithDesktop(const std::string& url) {
  // The text is already fully encoded, so it is parsed strictly.
  return QDesktopServices::openUrl(QUrl(QString::fromStdString(url), QUrl::StrictMode));
}

}  // namespace

DesktopWorkspace::DesktopWorkspace(std::string fileManager, UrlOpener opener)
    : fileManager_(std::move(fileManager)), opener_(opener ? std::move(opener) : UrlOpener(openWithDesktop)) {}

void DesktopWorkspace::open(const std::string& url) {
  const QUrl parsed(QString::fromStdString(url), QUrl::TolerantMode);
  // An address without a scheme, such as "example.org", is dropped silently.
  if (!parsed.isValid() || parsed.scheme().isEmpty()) return;
  opener_(encoded(parsed));
}

void DesktopWorkspace::openFolder(const std::filesystem::path& folder) { opener_(encoded(fileUrl(folder))); }

void DesktopWorkspace::showFolder(const std::string& address, const std::filesystem::path& fallback,
                                  std::function<void()> notShown) {
  const QUrl parsed(QString::fromStdString(address), QUrl::TolerantMode);
  const auto folder = encoded(fileUrl(fallback));
  // Copied into the answer's handler: the workspace may be gone by the time the answer comes.
  auto fallBack = [opener = opener_, folder, notShown = std::move(notShown)] {
    if (!opener(folder) && notShown) notShown();
  };
  // A bad address skips the bus and opens the fallback folder at once.
  if (!parsed.isValid() || parsed.scheme().isEmpty()) {
    fallBack();
    return;
  }
  askFileManager(QStringLiteral("ShowFolders"), {QString::fromStdString(encoded(parsed))}, std::move(fallBack));
}

void DesktopWorkspace::activateFileViewerSelecting(const std::vector<std::filesystem::path>& items,
                                                   std::function<void()> notShown) {
  // With no items nothing is asked and notShown is not called.
  if (items.empty()) return;
  QStringList uris;
  // The folders to open should the file manager not answer, each once, in the items' order.
  std::vector<std::string> folders;
  for (const auto& item : items) {
    const auto path = standardPath(item);
    uris << QString::fromStdString(encoded(fileUrl(path)));
    auto folder = encoded(fileUrl(path.parent_path()));
    // Items sharing a folder open it once: two files in /home/a/Downloads give one folder.
    if (std::find(folders.begin(), folders.end(), folder) == folders.end()) folders.push_back(std::move(folder));
  }
  askFileManager(QStringLiteral("ShowItems"), uris, [opener = opener_, folders, notShown = std::move(notShown)] {
    bool opened = true;
    // opener comes before &&, so every folder is opened even after one fails.
    for (const auto& folder : folders) opened = opener(folder) && opened;
    if (!opened && notShown) notShown();
  });
}

void DesktopWorkspace::askFileManager(const QString& method, const QStringList& uris,
                                      std::function<void()> fallBack) const {
  auto bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) {
    fallBack();
    return;
  }
  auto call = QDBusMessage::createMethodCall(QString::fromStdString(fileManager_),
                                             QStringLiteral("/org/freedesktop/FileManager1"),
                                             QStringLiteral("org.freedesktop.FileManager1"), method);
  call << uris << QString();  // no startup notification id
  // The watcher has no parent; it deletes itself once its answer arrives.
  auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, kFileManagerTimeoutMilliseconds));
  QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                   [fallBack = std::move(fallBack)](QDBusPendingCallWatcher* done) {
                     // An error answer, a timeout included, falls back to opening the folders; a
                     // successful answer does nothing more.
                     if (done->isError()) fallBack();
                     done->deleteLater();
                   });
}

}  // namespace morvantide::platform
