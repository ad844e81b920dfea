#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

#include "app/program_module.h"

namespace morvantide::app {

// One way of fetching an update feed from the web. GUI thread only.
class FeedDownload {
 public:
  // What came back: the body, or why there is none.
  struct Response {
    // None when the fetch failed or the body grew past the limit.
    std::optional<QByteArray> body;
    // What went wrong, as the network library tells it; empty when nothing did.
    QString error;
    // The body grew past the limit and the fetch was stopped.
    bool tooLarge = false;
  };

  virtual ~FeedDownload() = default;
  // Fetches `url` afresh (never from a cache), giving up after 30 s without progress and as soon
  // as the body grows past `maxBytes`, and tells `done` once what came back. One fetch at a time;
  // destroying the object drops the fetch under way without a word.
  virtual void get(const QUrl& url, qint64 maxBytes, std::function<void(Response)> done) = 0;
};

// The fetch through the toolkit's network library, which lives in a module of the program's own
// (morvantide-network) opened the first time a feed is fetched: the library and the libraries it
// brings are loaded by no start that checks for no update. None, with a line on the standard
// error, when the module cannot be opened.
std::unique_ptr<FeedDownload> makeNetworkFeedDownload();
// The same through the module in `moduleFolder` alone (installedModuleFolder() names the one an
// install lays out); none when it cannot be opened there.
std::unique_ptr<FeedDownload> makeNetworkFeedDownloadFrom(const QString& moduleFolder);

// The module's one entry point: a new fetch through the network library.
using MakeFeedDownload = FeedDownload* (*)();
inline constexpr const char* kMakeFeedDownloadSymbol = "morvantideMakeNetworkFeedDownload";

}  // namespace morvantide::app
