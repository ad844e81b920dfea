#include "app/kit/icon_registry.h"
#include "app/kit/symbol_drawing_thread.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QSvgRenderer>

#include <algorithm>
#include <array>
#include <cmath>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <functional>
#include <future>
#include <limits>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>
#include <utility>
#include <vector>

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

// The dialogs' symbols: the alerts' kinds, and the file chooser's way through its folders and
// its two views. The style draws them (application_style.h).
constexpr Names<1> kDialogWarning{"dialog-warning"};
constexpr Names<1> kDialogQuestion{"dialog-question"};
constexpr Names<1> kDialogInformation{"dialog-information"};
constexpr Names<1> kDialogError{"dialog-error"};
constexpr Names<1> kGoBack{"go-previous"};
constexpr Names<1> kGoForward{"go-next"};
constexpr Names<1> kGoUp{"go-up"};
constexpr Names<1> kNewFolder{"folder-new"};
constexpr Names<1> kDetailView{"view-list-details"};
constexpr Names<1> kListView{"view-list-text"};

constexpr std::array<SymbolIcon, 96> kSymbols{{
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
    {"exclamationmark.triangle", kDialogWarning},
    {"questionmark.bubble", kDialogQuestion},
    {"info.bubble", kDialogInformation},
    {"xmark.octagon.fill", kDialogError},
    {"chevron.backward", kGoBack},
    {"chevron.forward", kGoForward},
    {"chevron.up", kGoUp},
    {"folder.badge.plus", kNewFolder},
    {"list.bullet.rectangle", kDetailView},
    {"list.bullet", kListView},
}};

const SymbolIcon* find(std::string_view symbol) {
  for (const auto& row : kSymbols) {
    if (row.symbol == symbol) return &row;
  }
  return nullptr;
}

// The sizes, in pixels, that the symbols' drawings are made for; the drawings of each size are a
// folder of their own.
constexpr std::array<int, 4> kDrawingSizes{16, 22, 32, 64};

QString drawingFile(std::string_view name, int size) {
  return QStringLiteral(":/morvantide/symbols/%1/%2.svg").arg(size).arg(toQString(name));
}

bool hasDrawing(std::string_view name) {
  return std::any_of(kDrawingSizes.begin(), kDrawingSizes.end(),
                     [name](int size) { return QFile::exists(drawingFile(name, size)); });
}

// The name of the symbol's drawings: the first of its names the program carries. Looked up once
// for each symbol: the window asks it at every symbol it makes.
std::optional<std::string_view> drawingName(const SymbolIcon& row) {
  static std::array<std::optional<std::optional<std::string_view>>, kSymbols.size()> names;
  auto& name = names[static_cast<std::size_t>(&row - kSymbols.data())];
  if (!name) {
    const auto found = std::find_if(row.iconNames.begin(), row.iconNames.end(), hasDrawing);
    name = found != row.iconNames.end() ? std::optional(*found) : std::nullopt;
  }
  return *name;
}

// The file of the drawing that `name` has for `size` logical pixels: the one made for the nearest
// size, the smaller of two as near. It is chosen by the size the symbol takes on the screen, never
// by its pixels: at a scale of 1.5 an 18-pixel symbol is the 16-pixel drawing drawn sharper, not
// the 32-pixel one, which is often another picture.
QString drawingFor(std::string_view name, int size) {
  QString nearest;
  int distance = std::numeric_limits<int>::max();
  for (const int drawn : kDrawingSizes) {
    QString file = drawingFile(name, drawn);
    if (std::abs(drawn - size) < distance && QFile::exists(file)) {
      distance = std::abs(drawn - size);
      nearest = std::move(file);
    }
  }
  return nearest;
}

// Whether an icon is drawn in colours of its own: tinting it would leave a blot of one colour, so
// it is drawn as it is.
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

// The drawings of symbols, rendered once each: by the window's thread when it first needs one, or
// ahead of that by a thread of their own that prepare() hands them to, one after another. Each is
// an image, which any thread may make. No thread ever waits for another's drawing: one asked for
// before it is made is made by the asking thread, and the drawing thread then skips it.
class Drawings;
Drawings& drawings();

class Drawings {
 public:
  using Make = std::function<QImage()>;

  // The drawing of `key`: the one made, else made now by `make`.
  QImage get(const QString& key, const Make& make) {
    {
      std::lock_guard lock(mutex_);
      if (const auto found = made_.constFind(key); found != made_.constEnd() && isReady(*found)) return found->get();
    }
    QImage image = make();
    std::promise<QImage> promise;
    promise.set_value(image);
    std::lock_guard lock(mutex_);
    made_.insert(key, promise.get_future().share());
    return image;
  }

  // Hands the drawings of `work` that are not made yet, in order, to the drawing thread.
  void prepare(std::vector<std::pair<QString, Make>> work) {
    std::lock_guard lock(mutex_);
    for (auto& [key, make] : work) {
      if (made_.contains(key)) continue;
      std::promise<QImage> promise;
      made_.insert(key, promise.get_future().share());
      queue_.push_back({key, std::move(promise), std::move(make)});
    }
    if (queue_.empty()) return;
    if (!thread_.joinable()) {
      thread_ = std::jthread([this](std::stop_token stop) { drawQueued(stop); });
      // Drawing needs the toolkit: what is still queued as the application goes is dropped.
      qAddPostRoutine([] { drawings().stop(); });
    }
    queued_.notify_one();
  }

  void stop() {
    thread_.request_stop();
    if (thread_.joinable()) thread_.join();
    std::lock_guard lock(mutex_);
    queue_.clear();
  }

 private:
  struct Queued {
    QString key;
    std::promise<QImage> promise;
    Make make;
  };

  static bool isReady(const std::shared_future<QImage>& image) {
    return image.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
  }

  void drawQueued(std::stop_token stop) {
    for (;;) {
      std::unique_lock lock(mutex_);
      if (!queued_.wait(lock, stop, [this] { return !queue_.empty(); }) || stop.stop_requested()) return;
      Queued next = std::move(queue_.front());
      queue_.pop_front();
      // Made meanwhile by a thread that asked for it.
      if (const auto found = made_.constFind(next.key); found != made_.constEnd() && isReady(*found)) continue;
      lock.unlock();
      QImage image = next.make();
      next.promise.set_value(std::move(image));
    }
  }

  std::mutex mutex_;
  std::condition_variable_any queued_;
  QHash<QString, std::shared_future<QImage>> made_;
  std::deque<Queued> queue_;
  // Last, so that it stops before what it works on goes, as the process ends.
  std::jthread thread_;
};

Drawings& drawings() {
  static Drawings shared;
  return shared;
}

// What identifies one drawing of a symbol: its drawing's name, the size it takes and its pixels.
struct DrawingKey {
  QString key;
  QString file;
  int pixels = 0;
};

std::optional<DrawingKey> drawingKey(std::string_view symbol, int size, qreal devicePixelRatio) {
  const auto* row = find(symbol);
  const auto name = row != nullptr ? drawingName(*row) : std::nullopt;
  if (!name || size <= 0) return std::nullopt;
  const int pixels = std::max(1, qRound(size * devicePixelRatio));
  return DrawingKey{toQString(*name) + QStringLiteral("@%1/%2").arg(size).arg(pixels), drawingFor(*name, size), pixels};
}

// Renders the drawing in `file` into an image `pixels` square.
QImage render(const QString& file, int pixels) {
  QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QSvgRenderer renderer(file);
  QPainter painter(&image);
  renderer.render(&painter);
  return image;
}

// The drawing in one colour: a drawing in colours of its own keeps them.
QImage tint(const QImage& source, const QColor& colour) {
  if (source.isNull() || isColourful(source)) return source;
  QImage tinted(source.size(), QImage::Format_ARGB32_Premultiplied);
  tinted.fill(Qt::transparent);
  QPainter painter(&tinted);
  painter.drawImage(0, 0, source);
  painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
  painter.fillRect(tinted.rect(), colour);
  return tinted;
}

// The tinted drawing's key, and how it is made: from the drawing, itself made once for every
// colour.
std::pair<QString, Drawings::Make> tintedDrawing(const DrawingKey& drawn, const QColor& colour) {
  return {drawn.key + QLatin1Char('#') + QString::number(colour.rgba(), 16), [drawn, colour] {
            return tint(drawings().get(drawn.key, [&drawn] { return render(drawn.file, drawn.pixels); }), colour);
          }};
}

constexpr auto kBrandFile = ":/morvantide/com.brellowfield.morvantide.svg";

QString brandKey(int pixels) { return QStringLiteral("brand/%1").arg(pixels); }

}  // namespace

std::span<const SymbolIcon> symbols() { return kSymbols; }

void prepare(std::span<const TintedSymbol> symbols, qreal devicePixelRatio) {
  std::vector<std::pair<QString, Drawings::Make>> work;
  for (const auto& symbol : symbols) {
    if (const auto drawn = drawingKey(symbol.symbol, symbol.size, devicePixelRatio)) {
      work.emplace_back(drawn->key, [file = drawn->file, pixels = drawn->pixels] { return render(file, pixels); });
      work.push_back(tintedDrawing(*drawn, symbol.colour));
    }
  }
  drawings().prepare(std::move(work));
}

void runOnDrawingThread(std::function<void()> work) {
  static int turns = 0;
  std::vector<std::pair<QString, Drawings::Make>> queued;
  queued.emplace_back(QStringLiteral("turn/%1").arg(++turns), [work = std::move(work)] {
    work();
    return QImage();
  });
  drawings().prepare(std::move(queued));
}

void prepareBrandPixmap(int size, qreal devicePixelRatio) {
  const int pixels = std::max(1, qRound(size * devicePixelRatio));
  std::vector<std::pair<QString, Drawings::Make>> work;
  work.emplace_back(brandKey(pixels), [pixels] { return render(QLatin1String(kBrandFile), pixels); });
  drawings().prepare(std::move(work));
}

QPixmap brandPixmap(int size, qreal devicePixelRatio) {
  const int pixels = std::max(1, qRound(size * devicePixelRatio));
  static QHash<int, QPixmap> pixmaps;
  if (const auto found = pixmaps.constFind(pixels); found != pixmaps.constEnd()) return *found;
  QPixmap pixmap = QPixmap::fromImage(
      drawings().get(brandKey(pixels), [pixels] { return render(QLatin1String(kBrandFile), pixels); }));
  pixmap.setDevicePixelRatio(devicePixelRatio);
  pixmaps.insert(pixels, pixmap);
  return pixmap;
}

void installFallbacks() {
  // Without a theme name no theme is searched at all, not even the fallback: a platform that
  // names none (a bare X session, the offscreen platform) gets the base theme, which every
  // theme inherits from.
  if (QIcon::themeName().isEmpty()) QIcon::setThemeName(QStringLiteral("hicolor"));
  QIcon::setFallbackThemeName(QStringLiteral("breeze"));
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

QIcon brandIcon() {
  // One icon, whose drawings at each size are shared by every copy: reading the picture again at
  // every paint would cost more than drawing it.
  static const QIcon icon{QLatin1String(kBrandFile)};
  return icon;
}

QString iconName(std::string_view symbol) {
  const auto* row = find(symbol);
  if (row == nullptr) return {};
  return toQString(drawingName(*row).value_or(row->iconNames.front()));
}

QPixmap tintedPixmap(std::string_view symbol, const QColor& colour, int size, qreal devicePixelRatio) {
  // Each symbol is tinted once in each colour at each size: the badges draw theirs at every paint.
  static QHash<QString, QPixmap> pixmaps;
  const QString asked =
      toQString(symbol) + QStringLiteral("@%1x%2#%3").arg(size).arg(devicePixelRatio).arg(colour.rgba(), 0, 16);
  if (const auto found = pixmaps.constFind(asked); found != pixmaps.constEnd()) return *found;
  const auto drawn = drawingKey(symbol, size, devicePixelRatio);
  if (!drawn) return {};
  const auto [key, make] = tintedDrawing(*drawn, colour);
  QPixmap pixmap = QPixmap::fromImage(drawings().get(key, make));
  pixmap.setDevicePixelRatio(devicePixelRatio);
  pixmaps.insert(asked, pixmap);
  return pixmap;
}

namespace {

// Draws a symbol in one colour, at the sizes it is asked for, each once, when it is first
// painted: a window shows each of its symbols at one or two sizes, and drawing every size ahead
// would cost a start far more than the window itself. Without a colour of its own, a symbol takes
// the text colour of the application's palette as it is when drawn.
class SymbolIconEngine final : public QIconEngine {
 public:
  SymbolIconEngine(std::string symbol, std::optional<QColor> colour, std::optional<QColor> selectedColour)
      : symbol_(std::move(symbol)), colour_(colour), selectedColour_(selectedColour) {}

  QIconEngine* clone() const override { return new SymbolIconEngine(*this); }
  QString key() const override { return QStringLiteral("morvantide-symbol"); }
  bool isNull() override { return false; }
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
    const QColor colour = selected ? *selectedColour_ : colour_.value_or(QApplication::palette().color(QPalette::ButtonText));
    const QString key =
        QStringLiteral("%1@%2/%3%4").arg(side).arg(scale).arg(colour.rgba(), 0, 16).arg(mode == QIcon::Disabled);
    if (const auto found = pixmaps_.constFind(key); found != pixmaps_.constEnd()) return *found;
    QPixmap pixmap = tintedPixmap(symbol_, colour, side, scale);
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
  // None: the palette's text colour.
  std::optional<QColor> colour_;
  std::optional<QColor> selectedColour_;
  QHash<QString, QPixmap> pixmaps_;
};

// A symbol the program can draw: in the table, with a drawing.
bool isDrawable(std::string_view symbol) {
  const auto* row = find(symbol);
  return row != nullptr && drawingName(*row).has_value();
}

}  // namespace

QIcon icon(std::string_view symbol) {
  if (!isDrawable(symbol)) return {};
  return QIcon(new SymbolIconEngine(std::string(symbol), std::nullopt, std::nullopt));
}

QIcon tintedIcon(std::string_view symbol, const QColor& colour, const std::optional<QColor>& selectedColour) {
  if (!isDrawable(symbol)) return {};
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
