#pragma once

#include <QColor>
#include <QString>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "services/health/benchmark_runner.h"
#include "services/health/hardware_status_reader.h"
#include "services/health/network_stats_reader.h"
#include "services/health/security_status_reader.h"
#include "services/health/system_health_snapshot.h"
#include "services/health/system_info_reader.h"

// What the system screens show, computed from what the readers return: the figures as texts and
// the cards and rows of each screen. A figure that cannot be shown truthfully (a value that is
// not a finite number, or one no reading can have) is "—", never a made-up number.
namespace morvantide::ui::system_cards {

// One of the palette's colours, read when the card is painted.
using Tint = QColor (*)();

// One stat card as a screen shows it.
struct StatCard {
  QString title;
  QString value;
  std::optional<QString> subtitle;
  std::string_view symbol;
  Tint tint = nullptr;

  bool operator==(const StatCard&) const = default;
};

// The text of a figure that cannot be shown.
QString unknownFigure();

// A fraction as whole percent: times 100, truncated toward zero, below 0 taken as 0 and held
// at the 64-bit limit ("53%" for 0.537, "104%" for 1.04).
QString percentText(double fraction);
// A process's share of one processor with one decimal ("12.3%", "250.0%").
QString processorShareText(double percent);
// Degrees Celsius with one decimal ("30.1°C"); "—" below absolute zero or above 1000 degrees,
// which no battery reports.
QString temperatureText(double celsius);
// A byte rate: whole bytes per second (truncated, below 0 taken as 0), in the file listing's
// units, then "/s" ("999 bytes/s", "1.5 MB/s"); none at all is "0 KB/s".
QString byteRateText(double bytesPerSecond);
// Hashes per second as a whole number without separators, then "/s" ("2345/s").
QString hashRateText(double hashesPerSecond);
// Megabytes per second rounded to a whole number, then " MB/s" ("1235 MB/s").
QString diskSpeedText(double megabytesPerSecond);
// Time since start-up in days, hours and minutes, zero units left out, never seconds or weeks
// ("3d 4h 5m", "1h 1m", "0m").
QString uptimeText(double seconds);
// A memory size in binary units ("16 GB").
QString memoryText(std::int64_t bytes);

// The Battery screen: the charge from the health snapshot, then health, cycles and temperature
// from the battery's own reading; each only when its figures were read.
std::vector<StatCard> batteryCards(const services::SystemHealthSnapshot& snapshot,
                                   const services::HardwareStatusReader::BatteryDetail& detail);

// The SSD Health screen's cards: SMART status, how full the volume is, the drive type, and the
// drive's temperature and power-on time where its SMART data gave them.
std::vector<StatCard> ssdCards(const services::HardwareStatusReader::DiskHealth& disk);
// What stands under the SSD cards: the warning only for a status that was read and is not
// "Verified"; a note that says the status is unknown when it could not be read.
enum class SmartNote { none, warning, unknown };
SmartNote smartNote(const services::HardwareStatusReader::DiskHealth& disk);

// The Network screen's cards: the two rates always, then Wi-Fi, interface and firewall when known.
std::vector<StatCard> networkCards(const services::NetworkStatsReader::Snapshot& snapshot);

// One protection of the Security screen: its name, what it does, and on, off or unknown.
struct SecurityRow {
  QString title;
  QString detail;
  std::optional<bool> value;

  bool operator==(const SecurityRow&) const = default;
};
std::vector<SecurityRow> securityRows(const services::SecurityStatusReader::Status& status);
// True only when disk encryption was read and is off (unknown never warns).
bool showsEncryptionWarning(const services::SecurityStatusReader::Status& status);

// The Benchmarks screen's three cards; a disk figure that could not be measured reads "Could not
// run" over the reason.
std::vector<StatCard> benchmarkCards(const services::BenchmarkRunner::Result& result);

// The System Information rows, label and value; the serial number's row only when it was read
// and `showSerial` is on.
std::vector<std::pair<QString, QString>> systemInfoRows(const services::SystemInfoReader::Info& info, bool showSerial);

}  // namespace morvantide::ui::system_cards
