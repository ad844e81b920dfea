#include "app/kit/icon_registry.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QStandardPaths>
#include <QStyle>
#include <QStyleOption>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <utility>

#include "app/kit/text_formats.h"

namespace morvantide::app::IconRegistry {
namespace {

template <std::size_t N>
using Names = std::array<std::string_view, N>;

// The sidebar's sections.
constexpr Names<2> kGauge{"speedometer", "view-statistics"};
constexpr Names<2> kSparkles{"kstars_supernovae", "starred-symbolic"};
constexpr Names<1> kWand{"tools-wizard"};
constexpr Names<2> kBoltShield{"security-high-symbolic", "security-high"};
constexpr Names<2> kChartPie{"office-chart-pie", "view-statistics"};
constexpr Names<1> kDocOnDoc{"edit-copy"};
constexpr Names<1> kDocGear{"document-properties"};
constexpr Names<2> kTrashSquare{"user-trash", "edit-delete"};
constexpr Names<1> kPower{"system-shutdown"};
constexpr Names<2> kMemoryChip{"media-flash-memory-stick", "media-flash"};
// Breeze's "cpu" icons are full-colour pictures; its processor chip is the one drawn in one colour.
constexpr Names<1> kCpu{"show-gpu-effects"};
constexpr Names<2> kBattery{"battery-100", "battery-full"};
constexpr Names<1> kInternalDrive{"drive-harddisk"};
constexpr Names<2> kNetwork{"network-wired", "network-workgroup"};
constexpr Names<2> kHandRaised{"hand", "security-medium"};
constexpr Names<2> kLockShield{"object-locked", "security-high"};
// No theme here draws an insect in one colour (Breeze's bug is a framed picture): our own.
constexpr Names<1> kLadybug{"morvantide-ladybug"};
constexpr Names<1> kScissors{"edit-cut"};
constexpr Names<1> kUturn{"edit-undo"};
constexpr Names<2> kClipboardList{"edit-paste", "view-history"};
constexpr Names<2> kClockArrow{"appointment-recurring", "view-refresh"};
constexpr Names<2> kSpeedometer{"chronometer", "speedometer"};
constexpr Names<2> kInfo{"help-about", "dialog-information"};
constexpr Names<2> kGear{"configure", "preferences-system"};
// The junk categories.
constexpr Names<2> kArchiveBox{"archive-insert", "package-x-generic"};
constexpr Names<2> kDocText{"text-plain", "text-x-generic"};
constexpr Names<2> kHammer{"tools", "run-build"};
constexpr Names<2> kShippingBox{"package", "package-x-generic"};
constexpr Names<2> kShippingBoxFill{"package-x-generic", "package"};
constexpr Names<2> kGlobe{"globe", "internet-web-browser"};
constexpr Names<1> kEnvelope{"mail-message"};
constexpr Names<2> kArrowDown{"download", "folder-download"};
// The kit: the explaining button and its popover, the tray, the reveal button.
constexpr Names<2> kQuestion{"question", "help-contextual"};
constexpr Names<2> kCheckmark{"emblem-ok-symbolic", "dialog-ok-apply"};
constexpr Names<2> kWarning{"emblem-warning", "dialog-warning"};
constexpr Names<2> kTray{"kstars_supernovae", "starred-symbolic"};
constexpr Names<2> kMagnifyingGlass{"edit-find", "system-search"};
// The History screen's buttons.
constexpr Names<2> kShareArrow{"document-export", "document-share"};
constexpr Names<2> kTrash{"user-trash", "edit-delete"};
// The storage screens: the analyzer's header, folder rows, growth rows and trend buttons.
constexpr Names<2> kChartBar{"office-chart-bar", "view-statistics"};
constexpr Names<2> kFolder{"folder", "inode-directory"};
constexpr Names<2> kArrowUpRight{"draw-arrow", "arrow-up"};
constexpr Names<2> kChartLine{"office-chart-line", "view-statistics"};

// The storage screens: the kept copy, the Trash's aging banner.
constexpr Names<2> kStarFill{"rating", "starred-symbolic"};
constexpr Names<2> kClockExclamation{"appointment-reminder", "alarm-symbolic"};
// The cleaning screens: the safety badge and notice, the empty state, the category cards'
// disclosure chevrons (the success state's seal is the Malware Scan's).
constexpr Names<2> kShieldCheckered{"security-medium-symbolic", "security-medium"};
constexpr Names<2> kStopCircle{"media-playback-stop", "process-stop"};
constexpr Names<2> kChevronRight{"go-next-symbolic", "go-next"};
constexpr Names<2> kChevronDown{"go-down-symbolic", "go-down"};

// The App Uninstaller, Startup Manager and Malware Scan.
constexpr Names<2> kAppFill{"window", "application-x-executable"};
constexpr Names<2> kPauseCircle{"media-playback-paused", "media-playback-pause"};
constexpr Names<1> kLadybugFill{"morvantide-ladybug"};
constexpr Names<2> kCheckmarkSeal{"approved", "emblem-ok-symbolic"};

// The system screens: headers, stat cards, status rows and the privacy shortcuts.
constexpr Names<2> kDriveOutline{"drive-harddisk-symbolic", "drive-harddisk"};
constexpr Names<2> kBatteryBolt{"battery-100-charging", "battery-full-charging"};
constexpr Names<2> kHeart{"love", "favorite"};
constexpr Names<1> kCirclePath{"view-refresh"};
constexpr Names<1> kThermometer{"temperature-normal"};
constexpr Names<2> kArrowDownPlain{"arrow-down", "go-down"};
constexpr Names<2> kArrowUpPlain{"arrow-up", "go-up"};
constexpr Names<2> kWifi{"network-wireless", "network-wireless-symbolic"};
// Breeze draws its symbolic wired network as a shield.
constexpr Names<1> kCable{"network-wired"};
constexpr Names<2> kShieldCross{"security-low-symbolic", "security-low"};
constexpr Names<2> kCrossCircle{"dialog-cancel", "emblem-error"};
constexpr Names<1> kDocUp{"document-export"};
constexpr Names<1> kDocDown{"document-import"};
constexpr Names<2> kCamera{"camera-web", "camera-photo"};
constexpr Names<1> kMicrophone{"audio-input-microphone"};
constexpr Names<1> kRecord{"media-record"};
constexpr Names<1> kAccessibility{"preferences-desktop-accessibility"};
constexpr Names<2> kGears{"configure", "preferences-system"};
constexpr Names<2> kPerson{"user-identity", "im-user"};
constexpr Names<2> kCalendar{"view-calendar", "office-calendar"};
constexpr Names<2> kLockedFiles{"document-encrypted", "object-locked"};
constexpr Names<2> kLocation{"find-location", "mark-location"};
constexpr Names<2> kBell{"notifications", "preferences-desktop-notification-bell"};
constexpr Names<2> kOpenOutside{"window-new", "link"};

constexpr std::array<SymbolIcon, 86> kSymbols{{
    {"gauge.with.dots.needle.67percent", kGauge},
    {"sparkles", kSparkles},
    {"wand.and.stars", kWand},
    {"bolt.shield", kBoltShield},
    {"chart.pie", kChartPie},
    {"doc.on.doc", kDocOnDoc},
    {"doc.badge.gearshape", kDocGear},
    {"trash.square", kTrashSquare},
    {"power", kPower},
    {"memorychip", kMemoryChip},
    {"cpu", kCpu},
    {"battery.100", kBattery},
    {"internaldrive", kInternalDrive},
    {"network", kNetwork},
    {"hand.raised", kHandRaised},
    {"lock.shield", kLockShield},
    {"ladybug", kLadybug},
    {"scissors", kScissors},
    {"arrow.uturn.backward.circle", kUturn},
    {"arrow.uturn.backward.circle.fill", kUturn},
    {"list.bullet.clipboard", kClipboardList},
    {"clock.arrow.circlepath", kClockArrow},
    {"speedometer", kSpeedometer},
    {"info.circle", kInfo},
    {"gearshape", kGear},
    {"archivebox", kArchiveBox},
    {"doc.text", kDocText},
    {"hammer", kHammer},
    {"shippingbox", kShippingBox},
    {"shippingbox.fill", kShippingBoxFill},
    {"globe", kGlobe},
    {"envelope", kEnvelope},
    {"arrow.down.circle", kArrowDown},
    {"questionmark.circle", kQuestion},
    {"checkmark.circle.fill", kCheckmark},
    {"exclamationmark.triangle.fill", kWarning},
    {"sparkles.square.filled.on.square", kTray},
    {"magnifyingglass", kMagnifyingGlass},
    {"square.and.arrow.up", kShareArrow},
    {"trash", kTrash},
    {"chart.bar.fill", kChartBar},
    {"folder.fill", kFolder},
    {"arrow.up.right.circle.fill", kArrowUpRight},
    {"chart.line.uptrend.xyaxis", kChartLine},
    {"star.fill", kStarFill},
    {"clock.badge.exclamationmark.fill", kClockExclamation},
    {"app.fill", kAppFill},
    {"pause.circle", kPauseCircle},
    {"ladybug.fill", kLadybugFill},
    {"checkmark.seal.fill", kCheckmarkSeal},
    {"checkmark.shield.fill", kBoltShield},
    {"shield.checkered", kShieldCheckered},
    {"stop.circle", kStopCircle},
    {"checkmark.circle", kCheckmark},
    {"chevron.right", kChevronRight},
    {"chevron.down", kChevronDown},
    {"memorychip.fill", kMemoryChip},
    {"cpu.fill", kCpu},
    {"battery.100.bolt", kBatteryBolt},
    {"internaldrive.fill", kDriveOutline},
    {"lock.shield.fill", kLockShield},
    {"info.circle.fill", kInfo},
    {"hand.raised.fill", kHandRaised},
    {"heart.fill", kHeart},
    {"arrow.triangle.2.circlepath", kCirclePath},
    {"thermometer.medium", kThermometer},
    {"chart.pie.fill", kChartPie},
    {"arrow.down", kArrowDownPlain},
    {"arrow.up", kArrowUpPlain},
    {"wifi", kWifi},
    {"cable.connector", kCable},
    {"xmark.shield", kShieldCross},
    {"xmark.circle.fill", kCrossCircle},
    {"arrow.up.doc", kDocUp},
    {"arrow.down.doc", kDocDown},
    {"camera.fill", kCamera},
    {"mic.fill", kMicrophone},
    {"rectangle.inset.filled.badge.record", kRecord},
    {"figure.wave", kAccessibility},
    {"gearshape.2.fill", kGears},
    {"person.crop.circle.fill", kPerson},
    {"calendar", kCalendar},
    {"lock.rectangle.on.rectangle.fill", kLockedFiles},
    {"location.fill", kLocation},
    {"bell.fill", kBell},
    {"arrow.up.forward.square", kOpenOutside},
}};

const SymbolIcon* find(std::string_view symbol) {
  for (const auto& row : kSymbols) {
    if (row.symbol == symbol) return &row;
  }
  return nullptr;
}

// Breeze's small icons are drawn in one colour, which suits tinting; the larger ones are not.
constexpr std::array<std::string_view, 8> kBreezeContexts{"actions", "status", "devices", "places",
                                                         "emblems", "mimetypes", "apps", "preferences"};
// The size themes draw their plain symbols at.
constexpr int kSymbolSize = 22;
constexpr std::array<std::string_view, 4> kBreezeSizes{"22", "24", "32", "symbolic"};

// Whether an icon is drawn in colours of its own (as some themes draw every icon): tinting it
// would leave a blot of one colour, so it is drawn as it is.
bool isColourful(const QImage& picture) {
  const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
  int opaque = 0;
  int saturated = 0;
  for (int y = 0; y < image.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      const QRgb pixel = line[x];
      if (qAlpha(pixel) < 128) continue;
      ++opaque;
      // Saturation above 0.35 and value above 0.2, as HSV measures them.
      const int most = std::max({qRed(pixel), qGreen(pixel), qBlue(pixel)});
      const int least = std::min({qRed(pixel), qGreen(pixel), qBlue(pixel)});
      if (most > 51 && (most - least) * 100 > most * 35) ++saturated;
    }
  }
  return opaque > 0 && saturated * 4 > opaque;
}

// The icon of this name from the small-size folders searched after the theme, drawn at `size`.
QPixmap smallDrawing(const QString& name, int size, qreal devicePixelRatio) {
  for (const auto& folder : QIcon::fallbackSearchPaths()) {
    if (!folder.endsWith(QLatin1Char('/') + QString::number(kSymbolSize))) continue;
    const QString file = folder + QLatin1Char('/') + name + QStringLiteral(".svg");
    if (QFileInfo::exists(file)) return QIcon(file).pixmap(QSize(size, size), devicePixelRatio);
  }
  return {};
}

}  // namespace

std::span<const SymbolIcon> symbols() { return kSymbols; }

void installFallbacks() {
  // Without a theme name no theme is searched at all, not even the fallback: a platform that
  // names none (a bare X session, the offscreen platform) gets the base theme, which every
  // theme inherits from.
  if (QIcon::themeName().isEmpty()) QIcon::setThemeName(QStringLiteral("hicolor"));
  QIcon::setFallbackThemeName(QStringLiteral("breeze"));
  // A theme that inherits from another (most do) never reaches the fallback theme, so Breeze's
  // folders are also searched by name once the theme has failed.
  QStringList paths = QIcon::fallbackSearchPaths();
  // The symbols the application draws itself, where no theme has a fitting one, searched once
  // the themes have failed.
  const QString ownSymbols = QStringLiteral(":/morvantide/symbols");
  if (!paths.contains(ownSymbols)) paths.prepend(ownSymbols);
  const auto themes = QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("icons/breeze"),
                                                QStandardPaths::LocateDirectory);
  for (const auto& theme : themes) {
    for (const auto size : kBreezeSizes) {
      for (const auto context : kBreezeContexts) {
        const QString folder = theme + QLatin1Char('/') + toQString(context) + QLatin1Char('/') + toQString(size);
        if (QDir(folder).exists() && !paths.contains(folder)) paths.append(folder);
      }
    }
  }
  QIcon::setFallbackSearchPaths(paths);
}

QIcon applicationIcon(const QString& name, const QByteArray& data) {
  if (!data.isEmpty()) {
    QPixmap picture;
    if (picture.loadFromData(data)) return QIcon(picture);
  }
  // A name, never a path: a path would be read here, on the window's thread.
  if (name.isEmpty() || name.contains(QLatin1Char('/'))) return {};
  return QIcon::fromTheme(name);
}

QString iconName(std::string_view symbol) {
  const auto* row = find(symbol);
  if (row == nullptr) return {};
  for (const auto name : row->iconNames) {
    if (QIcon::hasThemeIcon(toQString(name)) || !QIcon::fromTheme(toQString(name)).isNull()) return toQString(name);
  }
  return toQString(row->iconNames.front());
}

namespace {

// The theme's own icon of the symbol; a null icon for a symbol that is not in the table.
QIcon themeIcon(std::string_view symbol) {
  const auto name = iconName(symbol);
  if (name.isEmpty()) return {};
  return QIcon::fromTheme(name);
}

// The share of a picture that is covered.
double coverage(const QImage& picture) {
  const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
  double alpha = 0;
  for (int y = 0; y < image.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) alpha += qAlpha(line[x]);
  }
  return image.isNull() ? 0 : alpha / (255.0 * image.width() * image.height());
}

// Whether `drawn`, brought down to the size of `drawing`, is the same picture: as much of it
// covered (a filled silhouette covers far more than the outline it stands for), and in one colour
// or in colours alike.
bool isSameDrawing(const QPixmap& drawn, const QPixmap& drawing) {
  if (drawn.isNull()) return false;
  const QImage small = drawn.toImage().scaled(drawing.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  const QImage plain = drawing.toImage();
  constexpr double kCoverageTolerance = 0.05;
  return isColourful(small) == isColourful(plain) && std::abs(coverage(small) - coverage(plain)) <= kCoverageTolerance;
}

// The size of the theme's drawing nearest to `size` among those it lists, as the theme's lookup
// picks it without scaling; `size` for an icon whose one picture serves every size.
int drawingSize(const QIcon& themed, int size) {
  int nearest = size;
  int distance = std::numeric_limits<int>::max();
  for (const auto& listed : themed.availableSizes()) {
    if (std::abs(listed.width() - size) < distance) {
      distance = std::abs(listed.width() - size);
      nearest = listed.width();
    }
  }
  return nearest;
}

// The theme's drawing of `themed` for `size` logical pixels, drawn at `devicePixelRatio`. A theme
// picks its drawing by the pixels asked for, and its larger drawings are other pictures (filled
// silhouettes, or in full colour): asked for 27 pixels of an 18-pixel symbol at a ratio of 1.5,
// it would draw its 24-pixel one. So the symbol keeps the drawing it has without scaling: that
// drawing is asked for at the whole ratio that gives enough pixels, where the theme's scaled
// folders (16@2x) hold it, and brought to the device's pixels. A theme without such a folder
// would answer with another drawing: the symbol is then the unscaled one, enlarged.
QPixmap themedPixmap(const QIcon& themed, int size, qreal devicePixelRatio) {
  const QPixmap plain = themed.pixmap(QSize(size, size), 1.0);
  if (devicePixelRatio <= 1 || plain.isNull()) return plain;
  const int pixels = qRound(size * devicePixelRatio);
  const int drawing = drawingSize(themed, size);
  const int whole = std::max(1, (pixels + drawing - 1) / drawing);
  const QPixmap sharp = themed.pixmap(QSize(drawing, drawing), whole);
  QPixmap drawn = (isSameDrawing(sharp, plain) ? sharp : plain)
                      .scaled(pixels, pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  drawn.setDevicePixelRatio(devicePixelRatio);
  return drawn;
}

}  // namespace

QPixmap tintedPixmap(std::string_view symbol, const QColor& colour, int size, qreal devicePixelRatio) {
  QPixmap source = themedPixmap(themeIcon(symbol), size, devicePixelRatio);
  if (source.isNull()) return source;
  if (isColourful(source.toImage())) {
    if (size <= kSymbolSize) return source;
    // Themes often draw only their large sizes in colour: Breeze's small drawing, drawn larger
    // from its vector file, keeps the look the symbol has elsewhere.
    const QPixmap small = smallDrawing(iconName(symbol), size, devicePixelRatio);
    if (small.isNull() || isColourful(small.toImage())) return source;
    source = small;
  }
  QPixmap tinted(source.size());
  tinted.setDevicePixelRatio(source.devicePixelRatio());
  tinted.fill(Qt::transparent);
  QPainter painter(&tinted);
  painter.drawPixmap(0, 0, source);
  painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
  painter.fillRect(QRect(QPoint(0, 0), source.size()), colour);
  return tinted;
}

namespace {

// Draws a symbol, in one colour or as the theme draws it, at the sizes it is asked for, each
// once, when it is first painted: a window shows each of its symbols at one or two sizes, and
// drawing every size ahead would cost a start far more than the window itself.
class SymbolIconEngine final : public QIconEngine {
 public:
  SymbolIconEngine(std::string symbol, std::optional<QColor> colour, std::optional<QColor> selectedColour)
      : symbol_(std::move(symbol)), colour_(colour), selectedColour_(selectedColour) {}

  QIconEngine* clone() const override { return new SymbolIconEngine(*this); }
  QString key() const override { return QStringLiteral("morvantide-symbol"); }
  bool isNull() override {
    if (!isNull_) isNull_ = themeIcon(symbol_).isNull();
    return *isNull_;
  }
  QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
    const int side = std::min(size.width(), size.height());
    return {side, side};
  }
  QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
    return {QSize(16, 16), QSize(22, 22), QSize(24, 24), QSize(32, 32), QSize(48, 48), QSize(64, 64)};
  }
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return scaledPixmap(size, mode, state, 1.0);
  }
  // `size` in device pixels, as QIcon asks for it: `scale` times the size drawn.
  QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State, qreal scale) override {
    const int side = std::max(1, qRound(std::min(size.width(), size.height()) / scale));
    const bool selected = mode == QIcon::Selected && selectedColour_;
    const QString key = QStringLiteral("%1@%2/%3%4").arg(side).arg(scale).arg(selected).arg(mode == QIcon::Disabled);
    if (const auto found = pixmaps_.constFind(key); found != pixmaps_.constEnd()) return *found;
    QPixmap pixmap = colour_ ? tintedPixmap(symbol_, selected ? *selectedColour_ : *colour_, side, scale)
                             : themedPixmap(themeIcon(symbol_), side, scale);
    if (mode == QIcon::Disabled && !pixmap.isNull()) {
      QStyleOption option;
      option.palette = QApplication::palette();
      pixmap = QApplication::style()->generatedIconPixmap(QIcon::Disabled, pixmap, &option);
    }
    pixmaps_.insert(key, pixmap);
    return pixmap;
  }
  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    const qreal scale = painter->device() != nullptr ? painter->device()->devicePixelRatioF() : 1.0;
    const QPixmap drawn = scaledPixmap(rect.size() * scale, mode, state, scale);
    const QSize logical = drawn.deviceIndependentSize().toSize();
    painter->drawPixmap(QRect(rect.center() - QPoint(logical.width() / 2, logical.height() / 2), logical), drawn);
  }

 private:
  std::string symbol_;
  // None: as the theme draws it.
  std::optional<QColor> colour_;
  std::optional<QColor> selectedColour_;
  std::optional<bool> isNull_;
  QHash<QString, QPixmap> pixmaps_;
};

}  // namespace

QIcon icon(std::string_view symbol) {
  if (find(symbol) == nullptr) return {};
  return QIcon(new SymbolIconEngine(std::string(symbol), std::nullopt, std::nullopt));
}

QIcon tintedIcon(std::string_view symbol, const QColor& colour, const std::optional<QColor>& selectedColour) {
  // One icon per symbol and colours (the colours come from a small palette), whose pixmaps are
  // shared by every copy of it.
  static QHash<QString, QIcon> cache;
  QString key = toQString(symbol) + QLatin1Char('#') + QString::number(colour.rgba(), 16);
  if (selectedColour) key += QLatin1Char('#') + QString::number(selectedColour->rgba(), 16);
  if (const auto found = cache.constFind(key); found != cache.constEnd()) return *found;
  QIcon result(new SymbolIconEngine(std::string(symbol), colour, selectedColour));
  cache.insert(key, result);
  return result;
}

}  // namespace morvantide::app::IconRegistry
