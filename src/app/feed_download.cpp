#include "app/feed_download.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

#include <cstdio>

namespace morvantide::app {

QString installedModuleFolder(const QString& programFolder) {
  return QDir::cleanPath(programFolder + QStringLiteral("/" MORVANTIDE_MODULE_DIR_FROM_PROGRAM));
}

std::unique_ptr<FeedDownload> makeNetworkFeedDownloadFrom(const QString& moduleFolder) {
  QLibrary module(moduleFolder + QStringLiteral("/morvantide-network"));
  // Kept loaded for the rest of the run: the fetches it makes are its code.
  module.setLoadHints(QLibrary::PreventUnloadHint);
  if (const auto make = reinterpret_cast<MakeFeedDownload>(module.resolve(kMakeFeedDownloadSymbol))) {
    return std::unique_ptr<FeedDownload>(make());
  }
  return nullptr;
}

std::unique_ptr<FeedDownload> makeNetworkFeedDownload() {
  // Beside the program as the install lays it out, whatever prefix it was installed under, then
  // the build's own folder, so that the program runs from the build as well.
  const QString installed = installedModuleFolder(QCoreApplication::applicationDirPath());
  for (const QString& folder : {installed, QStringLiteral(MORVANTIDE_BUILD_MODULE_DIR)}) {
    if (auto download = makeNetworkFeedDownloadFrom(folder)) return download;
  }
  std::fprintf(stderr, "The network module could not be opened from %s: no update feed can be fetched.\n",
               qPrintable(installed));
  return nullptr;
}

}  // namespace morvantide::app
