#include "platform/linux/portal_color_scheme.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QObject>

#include <atomic>

namespace morvantide::platform {
namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString kGroup = QStringLiteral("org.freedesktop.appearance");
const QString kKey = QStringLiteral("color-scheme");
// A portal that has not answered by then is taken as none.
constexpr int kReadTimeoutMs = 3000;

QString uniqueConnectionName() {
  static std::atomic<int> next{0};
  return QStringLiteral("morvantide-color-scheme-%1").arg(next++);
}

}  // namespace

class PortalColorScheme::BusListener final : public QObject {
  Q_OBJECT

 public:
  explicit BusListener(ColorSchemeSource::Listener told) : told_(std::move(told)) {}

  // Subscribes to the portal's changes, then reads the preference; both on `bus`.
  void start(QDBusConnection bus) {
    // Subscribed before the read, so no change falls between the two. Without a service name the
    // subscription asks the bus for no owner, and so never waits.
    // The bus finds the slot by its parameters' type names, which are known once registered.
    qRegisterMetaType<QDBusVariant>();
    bus.connect(QString(), kPath, kInterface, QStringLiteral("SettingChanged"), this,
                SLOT(settingChanged(QString, QString, QDBusVariant)));
    auto call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Read"));
    call << kGroup << kKey;
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, kReadTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* finished) {
      finished->deleteLater();
      const QDBusPendingReply<QDBusVariant> reply = *finished;
      told_(reply.isError() ? std::nullopt : fromPortalValue(QVariant::fromValue(reply.value())));
    });
  }

 private slots:
  void settingChanged(const QString& group, const QString& key, const QDBusVariant& value) {
    if (group == kGroup && key == kKey) told_(fromPortalValue(value.variant()));
  }

 private:
  ColorSchemeSource::Listener told_;
};

PortalColorScheme::PortalColorScheme(std::string busAddress) : busAddress_(std::move(busAddress)) {}

PortalColorScheme::~PortalColorScheme() {
  listener_.reset();
  if (!busAddress_.empty() && !connectionName_.isEmpty()) QDBusConnection::disconnectFromBus(connectionName_);
}

std::optional<ColorScheme> PortalColorScheme::fromPortalValue(const QVariant& value) {
  QVariant inner = value;
  // The portal's Read answers with the value in a variant of its own, inside the reply's variant.
  for (int depth = 0; depth < 3 && inner.userType() == qMetaTypeId<QDBusVariant>(); ++depth) {
    inner = qvariant_cast<QDBusVariant>(inner).variant();
  }
  if (inner.userType() != QMetaType::UInt) return std::nullopt;
  switch (inner.toUInt()) {
    case 0:
      return ColorScheme::noPreference;
    case 1:
      return ColorScheme::dark;
    case 2:
      return ColorScheme::light;
    default:
      return std::nullopt;
  }
}

void PortalColorScheme::watch(ColorSchemeSource::Listener listener) {
  if (!busAddress_.empty()) connectionName_ = uniqueConnectionName();
  QDBusConnection bus = busAddress_.empty()
                            ? QDBusConnection::sessionBus()
                            : QDBusConnection::connectToBus(QString::fromStdString(busAddress_), connectionName_);
  if (!bus.isConnected()) {
    listener(std::nullopt);
    return;
  }
  listener_ = std::make_unique<BusListener>(std::move(listener));
  listener_->start(bus);
}

}  // namespace morvantide::platform

#include "portal_color_scheme.moc"
