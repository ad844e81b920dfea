/*
 * Runs update checks. A check reads the feed address from the settings, requires an http or https
 * address with a host, and fetches it through a FeedDownload made the first time one is needed. It
 * then turns the "version" in the JSON body into an outcome by comparing it number by number with
 * the running version. Every check ends in finish, which emits checkFinished and shows the outcome
 * when the user asked or a newer version exists. Only one fetch runs at a time; a request made
 * meanwhile only marks whether the user asked.
 */
#include "app/feed_updater.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include <algorithm>

#include "app/kit/platform_terms.h"
#include "app/kit/text_formats.h"
#include "platform/defaults_keys.h"

namespace morvantide::app {
namespace {

namespace keys = platform::defaults_keys;

QString note() { return toQString(kPackageManagerUpdateNote); }

UpdateCheckOutcome failure(const QString& detail) {
  return {UpdateCheckOutcome::Kind::failed, QStringLiteral("The update check failed."), detail, {}};
}

UpdateCheckOutcome unreadableFeed(const QString& address) {
  return failure(QStringLiteral("The update feed at %1 could not be read.").arg(address));
}

}  // namespace

// Trims and splits on dots. Each part must be one to nine decimal digits, which always fits a
// quint32. "1.10.2" gives {1, 10, 2}, while "1..2", "v1" and "" give none.
std::optional<std::vector<quint32>> parseVersion(const QString& version) {
  const auto parts = version.trimmed().split(QLatin1Char('.'));
  std::vector<quint32> numbers;
  for (const auto& part : parts) {
    if (part.isEmpty() || part.size() > 9) return std::nullopt;
    for (const auto c : part) {
      if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
    }
    numbers.push_back(part.toUInt());
  }
  return numbers;
}

// Compares numerically, not as text: {1, 10} against {1, 9, 5} differs at the second component,
// and 10 > 9 gives 1.
int compareVersions(const std::vector<quint32>& a, const std::vector<quint32>& b) {
  const auto length = std::max(a.size(), b.size());
  for (std::size_t i = 0; i < length; ++i) {
    const quint32 left = i < a.size() ? a[i] : 0;
    const quint32 right = i < b.size() ? b[i] : 0;
    if (left != right) return left < right ? -1 : 1;
  }
  return 0;
}

FeedUpdater::FeedUpdater(platform::DefaultsStore& defaults, QString currentVersion, UpdateUserDriver& userDriver,
                         std::function<std::unique_ptr<FeedDownload>()> makeDownload, QObject* parent)
    : QObject(parent),
      defaults_(defaults),
      currentVersion_(std::move(currentVersion)),
      userDriver_(userDriver),
      makeDownload_(std::move(makeDownload)) {}

void FeedUpdater::start() {
  // Passes false, so an automatic check is shown only when it finds a newer version.
  if (automaticallyChecksForUpdates()) check(false);
}

void FeedUpdater::checkForUpdates() { check(true); }

bool FeedUpdater::automaticallyChecksForUpdates() const {
  return defaults_.boolValue(keys::automaticallyChecksForUpdates);
}

Status FeedUpdater::setAutomaticallyChecksForUpdates(bool enabled) {
  return defaults_.set(keys::automaticallyChecksForUpdates, enabled);
}

// The address is checked before the pending test. A missing or bad address therefore finishes at
// once, even while a fetch is running.
void FeedUpdater::check(bool userInitiated) {
  const QString address = QString::fromStdString(defaults_.stringValue(keys::updateFeedURL)).trimmed();
  if (address.isEmpty()) {
    finish({UpdateCheckOutcome::Kind::notConfigured, QStringLiteral("Updates are not configured."),
            QStringLiteral("No update feed address is set. ") + note(), {}},
           userInitiated);
    return;
  }
  const QUrl url(address, QUrl::StrictMode);
  if (!url.isValid() || (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http")) ||
      url.host().isEmpty()) {
    finish(failure(QStringLiteral("The update feed address \u201C%1\u201D is not a web address.").arg(address)),
           userInitiated);
    return;
  }
  // One check at a time: a second request while one is running waits for the same answer.
  if (pending_) {
    // A user request made during an automatic check makes its answer shown to the user.
    pendingUserInitiated_ = pendingUserInitiated_ || userInitiated;
    return;
  }
  // The download is made once and kept for later checks. If the factory gives none, it is tried
  // again on the next check.
  if (!download_ && makeDownload_) download_ = makeDownload_();
  if (!download_) {
    finish(failure(QStringLiteral("The update feed at %1 could not be reached: this installation cannot fetch it.")
                       .arg(address)),
           userInitiated);
    return;
  }
  pending_ = true;
  pendingUserInitiated_ = userInitiated;
  download_->get(url, maxFeedBytes, [this, address](FeedDownload::Response response) {
    // Cleared before finish, so a reaction to checkFinished or to the shown outcome can start a
    // new check.
    pending_ = false;
    const bool user = pendingUserInitiated_;
    // A body past the limit counts as an unreadable feed, not an unreachable one.
    if (response.tooLarge) {
      finish(unreadableFeed(address), user);
    } else if (!response.body) {
      finish(failure(QStringLiteral("The update feed at %1 could not be reached: %2").arg(address, response.error)), user);
    } else {
      finish(outcomeOfFeed(*response.body, address), user);
    }
  });
}

UpdateCheckOutcome FeedUpdater::outcomeOfFeed(const QByteArray& body, const QString& address) const {
  const auto unreadable = unreadableFeed(address);
  // Checked again here, so no body past maxFeedBytes is parsed, whatever the download allowed.
  if (body.size() > maxFeedBytes) return unreadable;
  const auto document = QJsonDocument::fromJson(body);
  if (!document.isObject()) return unreadable;
  const auto latest = document.object().value(QStringLiteral("version")).toString();
  const auto latestNumbers = parseVersion(latest);
  const auto currentNumbers = parseVersion(currentVersion_);
  // A running version that cannot be parsed also makes the feed count as unreadable.
  if (!latestNumbers || !currentNumbers) return unreadable;
  if (compareVersions(*latestNumbers, *currentNumbers) > 0) {
    return {UpdateCheckOutcome::Kind::available, QStringLiteral("Morvantide %1 is available.").arg(latest.trimmed()),
            QStringLiteral("You have version %1. ").arg(currentVersion_) + note(), latest.trimmed()};
  }
  // An equal or older feed version counts as up to date, and the outcome still carries it.
  return {UpdateCheckOutcome::Kind::upToDate, QStringLiteral("Morvantide is up to date."),
          QStringLiteral("Version %1 is the newest version.").arg(currentVersion_), latest.trimmed()};
}

void FeedUpdater::finish(const UpdateCheckOutcome& outcome, bool userInitiated) {
  emit checkFinished(outcome);
  // An automatic check speaks only of a newer version; the user asked for nothing.
  if (userInitiated || outcome.kind == UpdateCheckOutcome::Kind::available) userDriver_.show(outcome);
}

}  // namespace morvantide::app
