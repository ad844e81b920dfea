/*
 * Turns raw readings from the health, network, security, benchmark and system-info readers into
 * display text and card lists. The figure formatters share one rule: a value that is not finite,
 * or is outside a plausible range, shows as an em dash rather than a misleading number. Most card
 * builders add a card only for a field that was read, so an absent reading leaves no empty card.
 * The download and upload cards, the three benchmark cards, and all system-info rows except the
 * serial number are always present.
 */
#include "ui/system/system_cards.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "app/kit/platform_terms.h"
#include "app/kit/text_formats.h"
#include "app/kit/vesk_palette.h"
#include "core/byte_count_format.h"

namespace morvantide::ui::system_cards {
namespace {

namespace palette = app::VeskPalette;

// 2^63, the first double beyond the 64-bit range.
constexpr double kInt64Limit = 9223372036854775808.0;

// A finite value truncated toward zero, below 0 taken as 0 and held below the 64-bit limit; none
// for a value that is not a number or is infinite.
std::optional<std::int64_t> wholeNonNegative(double value) {
  if (!std::isfinite(value)) return std::nullopt;
  const double whole = std::trunc(value);
  // Negative values and negative zero become 0; for example, -3.7 truncates to -3 and is then
  // taken as 0.
  if (whole <= 0) return 0;
  // Values at or beyond 2^63 are held at the int64 maximum instead of being cast, because casting
  // an out-of-range double to an integer is undefined behaviour.
  if (whole >= kInt64Limit) return std::numeric_limits<std::int64_t>::max();
  return static_cast<std::int64_t>(whole);
}

// printf-style text of one finite value (the formats here print at most a few dozen characters
// for the values they are given).
QString formatted(const char* format, double value) {
  char text[64];
  // snprintf writes at most 63 characters plus the terminator, so the buffer always ends in a
  // valid string even if a format ran long.
  std::snprintf(text, sizeof text, format, value);
  return QString::fromUtf8(text);
}

QString platformText(std::string_view text) { return app::toQString(app::adaptToPlatform(text)); }

}  // namespace

QString unknownFigure() { return QStringLiteral("\u2014"); }

QString percentText(double fraction) {
  if (!std::isfinite(fraction)) return unknownFigure();
  // For example, 0.876 gives 87.6, which truncates to 87 and shows as "87%". A fraction above 1
  // shows above 100%, and a product that overflows to infinity shows the em dash.
  const auto percent = wholeNonNegative(fraction * 100.0);
  return percent ? QString::number(*percent) + QLatin1Char('%') : unknownFigure();
}

QString processorShareText(double percent) {
  if (!std::isfinite(percent)) return unknownFigure();
  // A share beyond every processor a machine can have is no reading.
  constexpr double kLargest = 1e7;
  // Negative shares print as "0.0%", and the upper clamp keeps the text short. For example, 250.04
  // prints "250.0%".
  return formatted("%.1f%%", std::clamp(percent, 0.0, kLargest));
}

QString temperatureText(double celsius) {
  constexpr double kAbsoluteZero = -273.15;
  constexpr double kHottest = 1000;
  // A reading below absolute zero or above 1000 °C is taken as bad rather than shown. For example,
  // 36.6 prints "36.6°C".
  if (!std::isfinite(celsius) || celsius < kAbsoluteZero || celsius > kHottest) return unknownFigure();
  return formatted("%.1f\u00b0C", celsius);
}

QString byteRateText(double bytesPerSecond) {
  const auto bytes = wholeNonNegative(bytesPerSecond);
  if (!bytes) return unknownFigure();
  // A rate of nothing is a figure like any other, not the size formatter's "0 bytes".
  if (*bytes == 0) return QStringLiteral("0 KB/s");
  // Only positive byte counts reach the size formatter.
  return app::toQString(formatByteCount(*bytes)) + QStringLiteral("/s");
}

QString hashRateText(double hashesPerSecond) {
  const auto hashes = wholeNonNegative(hashesPerSecond);
  if (!hashes) return unknownFigure();
  // Whole hashes only, without grouping: 1234.9 gives "1234/s".
  return QString::number(*hashes) + QStringLiteral("/s");
}

QString diskSpeedText(double megabytesPerSecond) {
  if (!std::isfinite(megabytesPerSecond)) return unknownFigure();
  // No disk moves a petabyte a second; the bound keeps the text short.
  constexpr double kFastest = 1e9;
  // For example, 512.6 rounds to "513 MB/s", and a negative rate prints "0 MB/s".
  return formatted("%.0f MB/s", std::clamp(megabytesPerSecond, 0.0, kFastest));
}

QString uptimeText(double seconds) {
  // Beyond a million years the reading is wrong, not the machine old.
  constexpr double kLongest = 3.2e13;
  if (!std::isfinite(seconds) || seconds < 0 || seconds > kLongest) return unknownFigure();
  // Seconds are truncated to whole minutes, so any uptime under a minute shows "0m".
  const auto totalMinutes = static_cast<std::int64_t>(seconds / 60);
  // For example, 93,780 seconds is 1563 minutes: 1563 / 1440 gives 1 day, 1563 / 60 % 24 gives 2
  // hours, and 1563 % 60 gives 3 minutes, so the text is "1d 2h 3m".
  const std::int64_t days = totalMinutes / (24 * 60);
  const std::int64_t hours = totalMinutes / 60 % 24;
  const std::int64_t minutes = totalMinutes % 60;
  QStringList parts;
  if (days > 0) parts << QString::number(days) + QLatin1Char('d');
  if (hours > 0) parts << QString::number(hours) + QLatin1Char('h');
  // Zero parts are left out, and minutes stand in only when nothing else showed. So 86,400 seconds
  // gives just "1d", and 30 seconds gives "0m".
  if (minutes > 0 || parts.isEmpty()) parts << QString::number(minutes) + QLatin1Char('m');
  return parts.join(QLatin1Char(' '));
}

QString memoryText(std::int64_t bytes) { return app::toQString(formatMemoryByteCount(bytes)); }

std::vector<StatCard> batteryCards(const services::SystemHealthSnapshot& snapshot,
                                   const services::HardwareStatusReader::BatteryDetail& detail) {
  std::vector<StatCard> cards;
  if (snapshot.batteryFraction) {
    cards.push_back({QStringLiteral("Current Charge"), percentText(*snapshot.batteryFraction),
                     snapshot.isCharging ? std::optional(QStringLiteral("Charging")) : std::nullopt, "battery.100",
                     palette::amber});
  }
  // Health needs both capacities and a design capacity of at least 1 to divide by. For example, a
  // maximum of 4500 over a design capacity of 5000 is 0.9, shown as "90%".
  if (detail.designCapacity && detail.maxCapacity && *detail.designCapacity >= 1) {
    const double health = static_cast<double>(*detail.maxCapacity) / static_cast<double>(*detail.designCapacity);
    cards.push_back({QStringLiteral("Battery Health"), percentText(health), QStringLiteral("Max vs. design capacity"),
                     "heart.fill", palette::emerald});
  }
  if (detail.cycleCount) {
    cards.push_back({QStringLiteral("Cycle Count"), QString::number(*detail.cycleCount), std::nullopt,
                     "arrow.triangle.2.circlepath", palette::sapphire});
  }
  if (detail.temperatureCelsius) {
    cards.push_back({QStringLiteral("Temperature"), temperatureText(*detail.temperatureCelsius), std::nullopt,
                     "thermometer.medium", palette::garnet});
  }
  return cards;
}

std::vector<StatCard> ssdCards(const services::HardwareStatusReader::DiskHealth& disk) {
  std::vector<StatCard> cards;
  if (disk.smartStatus) {
    // Only the exact text "Verified" counts as good; any other status gets the warning symbol and
    // the garnet colour.
    const bool verified = *disk.smartStatus == "Verified";
    cards.push_back({QStringLiteral("SMART Status"), app::toQString(*disk.smartStatus), std::nullopt,
                     verified ? "checkmark.seal.fill" : "exclamationmark.triangle.fill",
                     verified ? palette::emerald : palette::garnet});
  }
  if (disk.totalBytes && disk.freeBytes) {
    const auto total = *disk.totalBytes;
    const auto free = *disk.freeBytes;
    // The difference of two sizes of one volume, taken in doubles so that no pair can overflow.
    const double used = (static_cast<double>(total) - static_cast<double>(free)) / static_cast<double>(total);
    // A total of 0 would make the ratio meaningless, so that case shows the em dash, while the
    // free-space line is still shown.
    cards.push_back({QStringLiteral("Used"), total > 0 ? percentText(used) : unknownFigure(),
                     app::toQString(formatByteCount(free)) + QStringLiteral(" free"), "chart.pie.fill",
                     palette::sapphire});
  }
  // isSolidState is optional: this test asks whether it was read, and its value then picks the
  // text.
  if (disk.isSolidState) {
    cards.push_back({QStringLiteral("Drive Type"),
                     *disk.isSolidState ? QStringLiteral("Solid State") : QStringLiteral("Spinning Disk"), std::nullopt,
                     "internaldrive", palette::amethyst});
  }
  // What the drive's SMART data tells besides its status.
  if (disk.temperatureCelsius) {
    cards.push_back({QStringLiteral("Temperature"), temperatureText(*disk.temperatureCelsius), std::nullopt,
                     "thermometer.medium", palette::amber});
  }
  if (disk.powerOnSeconds) {
    cards.push_back({QStringLiteral("Power-On Time"), uptimeText(static_cast<double>(*disk.powerOnSeconds)),
                     std::nullopt, "clock.arrow.circlepath", palette::slate});
  }
  return cards;
}

SmartNote smartNote(const services::HardwareStatusReader::DiskHealth& disk) {
  // Read together with ssdCards: the warning here matches that card's garnet colour, and the
  // unknown case has no SMART card at all.
  if (!disk.smartStatus) return SmartNote::unknown;
  return *disk.smartStatus == "Verified" ? SmartNote::none : SmartNote::warning;
}

std::vector<StatCard> networkCards(const services::NetworkStatsReader::Snapshot& snapshot) {
  // Download and upload are always listed, and a rate that is not finite shows the em dash.
  std::vector<StatCard> cards{
      {QStringLiteral("Download"), byteRateText(snapshot.bytesInPerSecond), std::nullopt, "arrow.down",
       palette::sapphire},
      {QStringLiteral("Upload"), byteRateText(snapshot.bytesOutPerSecond), std::nullopt, "arrow.up", palette::emerald},
  };
  if (snapshot.wifiNetworkName) {
    cards.push_back({QStringLiteral("Wi-Fi Network"), app::toQString(*snapshot.wifiNetworkName), std::nullopt, "wifi",
                     palette::amber});
  }
  if (snapshot.interfaceName) {
    cards.push_back({QStringLiteral("Active Interface"), app::toQString(*snapshot.interfaceName), std::nullopt,
                     "cable.connector", palette::slate});
  }
  // The firewall card appears only when its state was read; its value then picks On or Off, along
  // with the symbol and colour.
  if (snapshot.firewallEnabled) {
    const bool on = *snapshot.firewallEnabled;
    cards.push_back({QStringLiteral("Firewall"), on ? QStringLiteral("On") : QStringLiteral("Off"), std::nullopt,
                     on ? "checkmark.shield.fill" : "xmark.shield", on ? palette::emerald : palette::garnet});
  }
  return cards;
}

std::vector<SecurityRow> securityRows(const services::SecurityStatusReader::Status& status) {
  std::vector<SecurityRow> rows;
  // A protection the system does not have is no row: it has no state, known or unknown.
  if (status.hasAppVerification) {
    rows.push_back({platformText("Gatekeeper"), platformText("Only allows apps from identified developers"),
                    status.gatekeeperEnabled});
  }
  // FileVault and Firewall are always rows. Their optional value is passed through as is, so an
  // unread state shows as Unknown rather than Off.
  rows.push_back({platformText("FileVault"), platformText("Encrypts your entire startup disk"), status.fileVaultEnabled});
  rows.push_back(
      {platformText("Firewall"), platformText("Blocks unsolicited incoming connections"), status.firewallEnabled});
  return rows;
}

bool showsEncryptionWarning(const services::SecurityStatusReader::Status& status) {
  // Comparing the optional with false is true only when a value was read and is false, so an
  // unknown encryption state never brings the warning.
  return status.fileVaultEnabled == false;
}

std::vector<StatCard> benchmarkCards(const services::BenchmarkRunner::Result& result) {
  // A disk figure that was not measured says so and why, never a speed of 0.
  const auto disk = [](QString title, double rate, const std::optional<std::string>& failure,
                       std::string_view symbol, Tint tint) {
    if (failure) return StatCard{std::move(title), QStringLiteral("Could not run"), app::toQString(*failure), symbol, tint};
    return StatCard{std::move(title), diskSpeedText(rate), std::nullopt, symbol, tint};
  };
  // The order is fixed: CPU first, then disk write, then disk read. The CPU card always shows a
  // figure, while each disk card can instead say it could not run.
  return {
      {QStringLiteral("CPU Hashing Speed"), hashRateText(result.cpuHashesPerSecond),
       QStringLiteral("1 MB SHA-256 hashes per second"), "cpu", palette::amber},
      disk(QStringLiteral("Disk Write Speed"), result.diskWriteMBPerSecond, result.diskWriteFailure, "arrow.up.doc",
           palette::sapphire),
      disk(QStringLiteral("Disk Read Speed"), result.diskReadMBPerSecond, result.diskReadFailure, "arrow.down.doc",
           palette::emerald),
  };
}

std::vector<std::pair<QString, QString>> systemInfoRows(const services::SystemInfoReader::Info& info, bool showSerial) {
  std::vector<std::pair<QString, QString>> rows{
      {QStringLiteral("Model"), app::toQString(info.modelIdentifier)},
      {platformText("Chip"), app::toQString(info.chip)},
      // The operating system's row, named for the system it runs here.
      {QStringLiteral("Linux"), app::toQString(info.osVersion)},
      {QStringLiteral("Memory"), memoryText(info.memoryBytes)},
      {QStringLiteral("Host Name"), app::toQString(info.hostName)},
      {QStringLiteral("Uptime"), uptimeText(info.uptime)},
  };
  // The serial number row needs both the caller's permission and a serial number that was actually
  // read.
  if (showSerial && info.serialNumber)
    rows.emplace_back(QStringLiteral("Serial Number"), app::toQString(*info.serialNumber));
  return rows;
}

}  // namespace morvantide::ui::system_cards
