#include "app/feed_download.h"

#include <QLibrary>

#include <cstdio>

namespace morvantide::app {

std::unique_ptr<FeedDownload> makeNetworkFeedDownload() {
  // Where the program is installed, then the build's own folder, so that the program runs from
  // the build as well (both set by the build).
  for (const char* folder : {MORVANTIDE_MODULE_DIR, MORVANTIDE_BUILD_MODULE_DIR}) {
    QLibrary module(QString::fromUtf8(folder) + QStringLiteral("/morvantide-network"));
    // Kept loaded for the rest of the run: the fetches it makes are its code.
    module.setLoadHints(QLibrary::PreventUnloadHint);
    if (const auto make = reinterpret_cast<MakeFeedDownload>(module.resolve(kMakeFeedDownloadSymbol))) {
      return std::unique_ptr<FeedDownload>(make());
    }
  }
  std::fprintf(stderr, "The network module could not be opened from %s: no update feed can be fetched.\n",
               MORVANTIDE_MODULE_DIR);
  return nullptr;
}

}  // namespace morvantide::app
