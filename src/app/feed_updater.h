#pragma once

#include <QObject>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/feed_download.h"
#include "app/updater.h"
#include "platform/defaults_store.h"

namespace morvantide::app {

// The updater: reads the address of an update feed from the settings ("updateFeedURL"; empty
// means updates are not configured), fetches the feed, a JSON document such as
// {"version": "1.4.0"}, and compares its version with the running one. The automatic check,
// when "automaticallyChecksForUpdates" is on, runs once at start and speaks up only when a newer
// version exists.
class FeedUpdater final : public QObject, public Updater {
  Q_OBJECT

 public:
  // A feed larger than this is not an update feed.
  static constexpr qint64 maxFeedBytes = 64 * 1024;

  // `makeDownload` gives the way feeds are fetched, the first time one is (the network module,
  // where the application runs).
  FeedUpdater(platform::DefaultsStore& defaults, QString currentVersion, UpdateUserDriver& userDriver,
              std::function<std::unique_ptr<FeedDownload>()> makeDownload = makeNetworkFeedDownload,
              QObject* parent = nullptr);

  void start() override;
  void checkForUpdates() override;
  bool automaticallyChecksForUpdates() const override;
  Status setAutomaticallyChecksForUpdates(bool enabled) override;

 signals:
  // Every finished check, shown to the user or not.
  void checkFinished(const morvantide::app::UpdateCheckOutcome& outcome);

 private:
  void check(bool userInitiated);
  void finish(const UpdateCheckOutcome& outcome, bool userInitiated);
  UpdateCheckOutcome outcomeOfFeed(const QByteArray& body, const QString& address) const;

  platform::DefaultsStore& defaults_;
  QString currentVersion_;
  UpdateUserDriver& userDriver_;
  std::function<std::unique_ptr<FeedDownload>()> makeDownload_;
  std::unique_ptr<FeedDownload> download_;
  // A check is under way, and whether the user asked for one meanwhile.
  bool pending_ = false;
  bool pendingUserInitiated_ = false;
};

// The numeric components of a version such as "1.10.2"; none when any component is not a plain
// decimal number.
std::optional<std::vector<quint32>> parseVersion(const QString& version);
// Negative, zero or positive as `a` is older than, equal to or newer than `b`; missing
// components count as 0, so "1.2" equals "1.2.0".
int compareVersions(const std::vector<quint32>& a, const std::vector<quint32>& b);

}  // namespace morvantide::app
