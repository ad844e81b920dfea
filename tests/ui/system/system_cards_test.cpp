/*
 * Checks the System screen's formatting helpers and card builders: text for percentages, processor
 * shares, temperatures, rates, benchmark figures, uptime and memory, and the StatCard lists built
 * for battery, SSD, network and benchmarks, plus security rows and system info rows. Builder
 * checks compare whole vectors of cards (title, value, optional subtitle, symbol, palette colour),
 * so both order and which cards are left out are pinned. NaN and infinity inputs check the dash
 * shown when no number can be given.
 */
#include "ui/system/system_cards.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "app/kit/vesk_palette.h"

namespace morvantide::ui::system_cards {

// Gives gtest a readable form of a card in failure messages, with "(none)" for a missing subtitle.
void PrintTo(const StatCard& card, std::ostream* out) {
  *out << "{" << card.title.toStdString() << ", " << card.value.toStdString() << ", "
       << (card.subtitle ? card.subtitle->toStdString() : "(none)") << ", " << card.symbol << "}";
}

namespace {

namespace palette = app::VeskPalette;
using services::HardwareStatusReader;
using Battery = HardwareStatusReader::BatteryDetail;
using Disk = HardwareStatusReader::DiskHealth;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

QStringList titles(const std::vector<StatCard>& cards) {
  QStringList names;
  for (const auto& card : cards) names << card.title;
  return names;
}

TEST(SystemCardTexts, FiguresAreTruncatedFiniteAndHeldInRange) {
  // 0.29 times 100 is 28.999999999999996 in double, so truncation gives 28%, while 0.537 gives
  // 53%. 1e300 is held at the 64-bit limit instead of overflowing, and -300 lies below absolute
  // zero, so it gets the dash. Rates use steps of 1000: 1,500,000 gives 1.5 MB/s, 999.9 truncates
  // to 999 bytes/s, and zero or less shows as 0 KB/s. Hash rates truncate (2345.9 gives 2345)
  // while disk speeds round (1234.6 gives 1235). Uptime drops seconds and zero units: 3725 seconds
  // would be 1h 2m. Memory uses steps of 1024: 17,179,869,184 is 16 times 1024 cubed.
  const std::pair<QString, QString> cases[] = {
      // Percentages: truncated, never below 0, the 64-bit limit as the largest, "—" for no number.
      {percentText(0.537), "53%"},
      {percentText(0.29), "28%"},
      {percentText(1.04), "104%"},
      {percentText(0), "0%"},
      {percentText(-0.2), "0%"},
      {percentText(1e300), "9223372036854775807%"},
      {percentText(kNaN), "\u2014"},
      {percentText(-kInfinity), "\u2014"},
      // One process's share of a processor.
      {processorShareText(12.34), "12.3%"},
      {processorShareText(250), "250.0%"},
      {processorShareText(-1), "0.0%"},
      {processorShareText(kNaN), "\u2014"},
      // Temperatures.
      {temperatureText(30.12), "30.1\u00b0C"},
      {temperatureText(30), "30.0\u00b0C"},
      {temperatureText(-5.25), "-5.2\u00b0C"},
      {temperatureText(-300), "\u2014"},
      {temperatureText(kInfinity), "\u2014"},
      // Network rates: whole bytes in the file listing's units.
      {byteRateText(999.9), "999 bytes/s"},
      {byteRateText(1'500'000), "1.5 MB/s"},
      {byteRateText(0), "0 KB/s"},
      {byteRateText(-4000), "0 KB/s"},
      {byteRateText(kNaN), "\u2014"},
      // Benchmarks.
      {hashRateText(2345.9), "2345/s"},
      {hashRateText(0), "0/s"},
      {hashRateText(kInfinity), "\u2014"},
      {diskSpeedText(1234.6), "1235 MB/s"},
      {diskSpeedText(0), "0 MB/s"},
      {diskSpeedText(kNaN), "\u2014"},
      // Uptime: days, hours and minutes, zero units left out, never seconds or weeks.
      {uptimeText(59), "0m"},
      {uptimeText(61 * 60), "1h 1m"},
      {uptimeText(((3 * 24 + 4) * 60 + 5) * 60 + 59), "3d 4h 5m"},
      {uptimeText(15 * 86400 + 60), "15d 1m"},
      {uptimeText(2 * 3600), "2h"},
      {uptimeText(-1), "\u2014"},
      {uptimeText(kNaN), "\u2014"},
      {memoryText(17'179'869'184), "16 GB"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(text, expected);
}

TEST(SystemCards, BatteryCardsShowOnlyWhatWasRead) {
  services::SystemHealthSnapshot charging;
  // 0.856 truncates to 85%, and a maximum of 5200 against a design of 5000 gives the 104% health.
  charging.batteryFraction = 0.856;
  charging.isCharging = true;
  const Battery full{812, 5000, 5200, 4000, 30.12};
  EXPECT_EQ(batteryCards(charging, full),
            (std::vector<StatCard>{
                {"Current Charge", "85%", QString("Charging"), "battery.100", palette::amber},
                {"Battery Health", "104%", QString("Max vs. design capacity"), "heart.fill", palette::emerald},
                {"Cycle Count", "812", std::nullopt, "arrow.triangle.2.circlepath", palette::sapphire},
                {"Temperature", "30.1\u00b0C", std::nullopt, "thermometer.medium", palette::garnet},
            }));

  // Not charging: no subtitle. A design capacity of 0 gives no health card; a missing field
  // hides its own card only.
  services::SystemHealthSnapshot discharging;
  discharging.batteryFraction = 0.5;
  // The design capacity of 0 removes only the health card and the missing cycle count only its own
  // card, leaving charge and temperature.
  const auto cards = batteryCards(discharging, Battery{std::nullopt, 0, 5200, std::nullopt, 28.0});
  EXPECT_EQ(titles(cards), (QStringList{"Current Charge", "Temperature"}));
  EXPECT_EQ(cards.front().subtitle, std::nullopt);

  // A machine without a battery: nothing at all.
  EXPECT_TRUE(batteryCards(services::SystemHealthSnapshot::zero(), Battery{}).empty());
}

TEST(SystemCards, SsdCardsWarnOnlyForAStatusThatWasReadAndIsBad) {
  // The drive's SMART data also gave its temperature and its hours of use.
  const Disk good{"Verified", "Macintosh HD", 1'000, 250, true, 38.04, 3600.0 * 24 * 514 + 3600 * 9};
  EXPECT_EQ(ssdCards(good), (std::vector<StatCard>{
                                {"SMART Status", "Verified", std::nullopt, "checkmark.seal.fill", palette::emerald},
                                {"Used", "75%", QString("250 bytes free"), "chart.pie.fill", palette::sapphire},
                                {"Drive Type", "Solid State", std::nullopt, "internaldrive", palette::amethyst},
                                {"Temperature", "38.0\u00B0C", std::nullopt, "thermometer.medium", palette::amber},
                                {"Power-On Time", "514d 9h", std::nullopt, "clock.arrow.circlepath", palette::slate},
                            }));
  EXPECT_EQ(smartNote(good), SmartNote::none);

  // Any other text, even one that differs in letter case only, is a bad status.
  const Disk bad{"verified", std::nullopt, std::nullopt, std::nullopt, false};
  EXPECT_EQ(ssdCards(bad),
            (std::vector<StatCard>{
                {"SMART Status", "verified", std::nullopt, "exclamationmark.triangle.fill", palette::garnet},
                {"Drive Type", "Spinning Disk", std::nullopt, "internaldrive", palette::amethyst},
            }));
  EXPECT_EQ(smartNote(bad), SmartNote::warning);

  // No status read (no disk service, or no SMART on the drive): no card, and the neutral note, not
  // the warning.
  const Disk unknown{std::nullopt, std::nullopt, 500'000'000'000, 43'140'000'000, std::nullopt};
  EXPECT_EQ(titles(ssdCards(unknown)), QStringList{"Used"});
  EXPECT_EQ(ssdCards(unknown).front().value, "91%");
  EXPECT_EQ(smartNote(unknown), SmartNote::unknown);

  // A volume of no size gives no percentage, and extreme sizes no overflow.
  EXPECT_EQ(ssdCards(Disk{std::nullopt, std::nullopt, 0, 0, std::nullopt}).front().value, "\u2014");
  const auto limit = std::numeric_limits<std::int64_t>::max();
  // A free size of the int64 minimum against a total of the maximum would put used at about twice
  // the maximum; the expected "200%" shows the helper computes that without integer overflow.
  EXPECT_EQ(ssdCards(Disk{std::nullopt, std::nullopt, limit, std::numeric_limits<std::int64_t>::min(), std::nullopt})
                .front()
                .value,
            "200%");
}

TEST(SystemCards, NetworkCardsAreTheTwoRatesThenWhatIsKnown) {
  services::NetworkStatsReader::Snapshot all{"en0", 999.9, 1'500'000, "Home", true};
  // The two rate cards come first; Wi-Fi, interface and firewall follow only when known.
  EXPECT_EQ(networkCards(all), (std::vector<StatCard>{
                                   {"Download", "999 bytes/s", std::nullopt, "arrow.down", palette::sapphire},
                                   {"Upload", "1.5 MB/s", std::nullopt, "arrow.up", palette::emerald},
                                   {"Wi-Fi Network", "Home", std::nullopt, "wifi", palette::amber},
                                   {"Active Interface", "en0", std::nullopt, "cable.connector", palette::slate},
                                   {"Firewall", "On", std::nullopt, "checkmark.shield.fill", palette::emerald},
                               }));

  const services::NetworkStatsReader::Snapshot noInterface{std::nullopt, 0, 0, "Home", false};
  const auto four = networkCards(noInterface);
  EXPECT_EQ(titles(four), (QStringList{"Download", "Upload", "Wi-Fi Network", "Firewall"}));
  // A firewall read as off shows "Off" with xmark.shield in garnet.
  EXPECT_EQ(four.back(), (StatCard{"Firewall", "Off", std::nullopt, "xmark.shield", palette::garnet}));

  // An empty snapshot still gives both rate cards, at 0.
  EXPECT_EQ(titles(networkCards({})), (QStringList{"Download", "Upload"}));
}

TEST(SystemCards, SecurityRowsInTheirOrderAndTheOneWarning) {
  const services::SecurityStatusReader::Status mixed{true, true, false};
  // Each row pairs a title with its fixed explanation and the value read; the app verification row
  // holds a true value even though its text says it is not available.
  EXPECT_EQ(securityRows(mixed), (std::vector<SecurityRow>{
                                     {"App verification", "Not available on Linux", true},
                                     {"Disk encryption", "Encrypts the entire disk that holds /", true},
                                     {"Firewall", "Blocks unsolicited incoming connections", false},
                                 }));
  EXPECT_FALSE(showsEncryptionWarning(mixed));
  // Only encryption read as off warns; unknown never does.
  EXPECT_TRUE(showsEncryptionWarning({std::nullopt, false, std::nullopt}));
  // An empty status gives no warning, and each row's value stays unknown.
  EXPECT_FALSE(showsEncryptionWarning({}));
  for (const auto& row : securityRows({})) EXPECT_EQ(row.value, std::nullopt) << row.title.toStdString();
  // A system without app verification shows no row for it, rather than one whose state is unknown.
  QStringList titles;
  // A fourth field of false drops the app verification row instead of showing it as unknown.
  for (const auto& row : securityRows({std::nullopt, std::nullopt, std::nullopt, false})) titles << row.title;
  EXPECT_EQ(titles, (QStringList{"Disk encryption", "Firewall"}));
}

TEST(SystemCards, BenchmarkCardsOnlyTheProcessorsHasASubtitle) {
  // Only the processor card has a subtitle.
  EXPECT_EQ(benchmarkCards({2345.9, 1234.6, 0}),
            (std::vector<StatCard>{
                {"CPU Hashing Speed", "2345/s", QString("1 MB SHA-256 hashes per second"), "cpu", palette::amber},
                {"Disk Write Speed", "1235 MB/s", std::nullopt, "arrow.up.doc", palette::sapphire},
                {"Disk Read Speed", "0 MB/s", std::nullopt, "arrow.down.doc", palette::emerald},
            }));
}

TEST(SystemCards, SystemInfoShowsTheSerialNumberOnlyWhileAskedFor) {
  // 3 days plus 3725 seconds shows as "3d 1h 2m", the remaining 5 seconds dropped.
  const services::SystemInfoReader::Info info{"ThinkPad X1",  "Intel Core i7",  "Debian GNU/Linux 12 (bookworm)",
                                              17'179'869'184, 3 * 86400 + 3725, "desk",
                                              "PF2ABCDE"};
  using Rows = std::vector<std::pair<QString, QString>>;
  const Rows withoutSerial{
      {"Model", "ThinkPad X1"}, {"Processor", "Intel Core i7"}, {"Linux", "Debian GNU/Linux 12 (bookworm)"},
      {"Memory", "16 GB"},      {"Host Name", "desk"},     {"Uptime", "3d 1h 2m"}};
  EXPECT_EQ(systemInfoRows(info, false), withoutSerial);
  Rows withSerial = withoutSerial;
  // The serial row, when shown, is always last.
  withSerial.emplace_back("Serial Number", "PF2ABCDE");
  EXPECT_EQ(systemInfoRows(info, true), withSerial);
  auto unread = info;
  unread.serialNumber.reset();
  // A serial that was never read adds no row, even when asked for.
  EXPECT_EQ(systemInfoRows(unread, true), withoutSerial);
}

}  // namespace
}  // namespace morvantide::ui::system_cards
