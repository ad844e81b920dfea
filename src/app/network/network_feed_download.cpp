// The module that carries the toolkit's network library (see app/feed_download.h). It holds this
// file alone and links Qt, nothing of the program's own libraries.
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

#include <utility>

#include "app/feed_download.h"

namespace morvantide::app {
namespace {

class NetworkFeedDownload final : public FeedDownload {
 public:
  void get(const QUrl& url, qint64 maxBytes, std::function<void(Response)> done) override {
    QNetworkRequest request(url);
    request.setTransferTimeout(30'000);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    QNetworkReply* reply = network_.get(request);
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply, maxBytes](qint64 received, qint64) {
      if (received <= maxBytes) return;
      reply->setProperty("tooLarge", true);
      reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, maxBytes, done = std::move(done)] {
      reply->deleteLater();
      Response response;
      if (reply->property("tooLarge").toBool()) {
        response.tooLarge = true;
      } else if (reply->error() != QNetworkReply::NoError) {
        response.error = reply->errorString();
      } else {
        response.body = reply->read(maxBytes + 1);
        response.tooLarge = response.body->size() > maxBytes;
        if (response.tooLarge) response.body.reset();
      }
      done(std::move(response));
    });
  }

 private:
  // Its replies go with it, and with them the answers still to come.
  QNetworkAccessManager network_;
};

}  // namespace
}  // namespace morvantide::app

extern "C" Q_DECL_EXPORT morvantide::app::FeedDownload* morvantideMakeNetworkFeedDownload() {
  return new morvantide::app::NetworkFeedDownload;
}
