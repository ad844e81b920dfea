/*
 * Builds the network feed fetch from the program's network module by looking up its factory
 * symbol.
 */
#include "app/feed_download.h"

#include "app/program_module.h"

namespace morvantide::app {
namespace {

constexpr char kModule[] = "morvantide-network";

std::unique_ptr<FeedDownload> made(QFunctionPointer entry) {
  // The looked-up address is cast to the factory type and called. A null entry, meaning the module
  // or symbol was not found, gives none.
  if (const auto make = reinterpret_cast<MakeFeedDownload>(entry)) return std::unique_ptr<FeedDownload>(make());
  return nullptr;
}

}  // namespace

std::unique_ptr<FeedDownload> makeNetworkFeedDownloadFrom(const QString& moduleFolder) {
  return made(moduleEntryFrom(moduleFolder, kModule, kMakeFeedDownloadSymbol));
}

std::unique_ptr<FeedDownload> makeNetworkFeedDownload() {
  return made(moduleEntry(kModule, kMakeFeedDownloadSymbol, "no update feed can be fetched"));
}

}  // namespace morvantide::app
