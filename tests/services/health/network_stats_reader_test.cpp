/*
 * Tests for the macOS network reader. parseNetstat turns netstat -ib output into byte counters per
 * interface, and wifiNameFromProfiler picks the joined network out of system_profiler text.
 * primaryInterface compares two counter samples to choose the busiest interface. The last test
 * drives read() through a scripted runner and environment, which checks the two samples, the
 * one-second sleep between them, the Wi-Fi lookup and the firewall flag with no real machine.
 */
#include "services/health/network_stats_reader.h"

#include <gtest/gtest.h>

#include "platform/testing/scripted_command_runner.h"
#include "services/scripted_environment.h"
#include "support/temp_dir.h"

namespace morvantide::services {
namespace {

using Counters = NetworkStatsReader::Counters;
using InterfaceCounters = NetworkStatsReader::InterfaceCounters;
using Primary = NetworkStatsReader::PrimaryInterface;
using platform::ProcessOutcome;

// A firewall that is on; the network reader uses only that flag.
class FirewallOn final : public SecurityStatusReader {
 public:
  // Only the third field is true, so a snapshot whose firewall flag reads true can only have taken
  // it from here.
  Status read() const override { return {false, false, true}; }
};

constexpr std::string_view kHeading =
    "Name       Mtu   Network       Address            Ipkts Ierrs     Ibytes    Opkts Oerrs     Obytes  Coll\n";

// Only en interfaces count, so lo0 and utun0 are left out. The later en0 line, with Ibytes 250 and
// Obytes 9100, replaces the earlier 100 and 9000 even though its error columns are dashes. The en1
// line is one column short and the en3 line has x77 where Ibytes stands, so both are dropped
// whole.
TEST(MacNetworkStatsReader, CounterLinesOfTheEnInterfacesCountAndTheLastLineOfOneWins) {
  const std::string text = std::string(kHeading) +
                           "lo0        16384 <Link#1>                        1000     0     500000     1000     0     500000     0\n"
                           "en0        1500  <Link#6>    a4:83:e7:12:34:56  9000     0        100     8000     0       9000     0\n"
                           "en0        1500  192.168.1     192.168.1.20     9000     -        250     8000     -       9100     -\n"
                           "utun0      1380  <Link#15>                         10     0        999       10     0        999     0\n"
                           "en5        1500  <Link#9>    ac:de:48:00:11:22   100     0       4242      100     0       2424     0\n"
                           "en1        1500  <Link#7>    a4:83:e7:12:34:57    12     0        777       1     0\n"
                           "en3        1500  <Link#10>   a4:83:e7:12:34:59    12     0        x77       1     0        888     0\n";
  EXPECT_EQ(MacNetworkStatsReader::parseNetstat(text),
            (InterfaceCounters{{"en0", {250, 9100}}, {"en5", {4242, 2424}}}));
  EXPECT_TRUE(MacNetworkStatsReader::parseNetstat(kHeading).empty());
  EXPECT_TRUE(MacNetworkStatsReader::parseNetstat("").empty());
}

// The name is the line right after Current Network Information:, trimmed of blanks and its colon.
// A heading with no line after it gives no name, but an empty line after it gives an empty name.
TEST(MacNetworkStatsReader, WifiNameIsTheLineAfterTheHeadingWithoutBlanksAndColons) {
  struct Case {
    const char* name;
    std::string text;
    std::optional<std::string> network;
  };
  const Case cases[] = {
      {"joined", "Wi-Fi:\n      Current Network Information:\n            Home Net 5G:\n              PHY Mode: 802.11ac\n",
       "Home Net 5G"},
      {"heading last in the output", "Wi-Fi:\n      Current Network Information:", std::nullopt},
      {"heading and an empty last line", "Current Network Information:\n", ""},
      {"not joined", "Wi-Fi:\n      Status: Off\n", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(MacNetworkStatsReader::wifiNameFromProfiler(c.text), c.network);
  }
}

// Busyness is the sum of both deltas from the first sample. In the first case en0 gains 1000 + 201
// = 1201 and en1 gains 600 + 600 = 1200. At 1200 each the earlier name en0 stays, and en1 wins at
// 1201. Deltas are not clamped, so a falling counter gives -400. INT64_MIN to INT64_MAX spans 2^64
// - 1 without signed overflow. An interface seen only in the second sample is never chosen.
TEST(NetworkStatsReader, TheBusiestInterfaceInBothSamplesIsChosenAndTiesKeepTheFirstByName) {
  struct Case {
    const char* name;
    InterfaceCounters before;
    InterfaceCounters after;
    std::optional<Primary> primary;
  };
  const InterfaceCounters base{{"en0", {1000, 1000}}, {"en1", {1000, 1000}}};
  const Case cases[] = {
      {"1201 against 1200", base, {{"en0", {2000, 1201}}, {"en1", {1600, 1600}}}, Primary{"en0", 1000, 201}},
      {"equal totals", base, {{"en0", {2000, 1200}}, {"en1", {1600, 1600}}}, Primary{"en0", 1000, 200}},
      {"equal totals, second name busier by one", base, {{"en0", {2000, 1200}}, {"en1", {1601, 1600}}},
       Primary{"en1", 601, 600}},
      {"no traffic", {{"en0", {5, 5}}}, {{"en0", {5, 5}}}, Primary{"en0", 0, 0}},
      {"a counter that went back", {{"en0", {500, 5}}}, {{"en0", {100, 5}}}, Primary{"en0", -400, 0}},
      {"only in the second sample", {{"en0", {5, 5}}}, {{"en7", {9000, 9000}}}, std::nullopt},
      {"counters at the ends of 64 bits",
       {{"en0", {INT64_MIN, 0}}}, {{"en0", {INT64_MAX, 0}}}, Primary{"en0", 18446744073709551615.0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(NetworkStatsReader::primaryInterface(c.before, c.after), c.primary);
  }
}

TEST(MacNetworkStatsReader, ReadSamplesTwiceAroundOneSecondThenReadsWifiAndFirewall) {
  morvantide::testing::TempDir home;
  testing::ScriptedEnvironment env(home.path());
  platform::testing::ScriptedCommandRunner runner;
  const FirewallOn security;
  const MacNetworkStatsReader reader(runner, security, env);
  // Builds the heading plus one en0 line whose Ibytes and Obytes columns carry the given values.
  const auto netstat = [](std::int64_t in, std::int64_t out) {
    return std::string(kHeading) + "en0        1500  <Link#6>    a4:83:e7:12:34:56  9000     0 " + std::to_string(in) +
           "     8000     0 " + std::to_string(out) + "     0\n";
  };
  runner.script(MacNetworkStatsReader::countersCommand, ProcessOutcome{0, netstat(1000, 500)});
  runner.script(MacNetworkStatsReader::wifiCommand,
                ProcessOutcome{0, "      Current Network Information:\n        Cafe:\n"});
  // The sleep hook rescripts the counter command. The first sample therefore reads 1000 and 500
  // and the second reads 4000 and 700, giving the expected deltas of 3000 and 200.
  env.onSleep = [&] { runner.script(MacNetworkStatsReader::countersCommand, ProcessOutcome{0, netstat(4000, 700)}); };

  EXPECT_EQ(reader.read(), (NetworkStatsReader::Snapshot{"en0", 3000, 200, "Cafe", true}));
  EXPECT_EQ(env.sleeps(), std::vector<std::chrono::nanoseconds>{std::chrono::seconds(1)});
  EXPECT_EQ(runner.commandLines(), (std::vector<std::vector<std::string>>{{"/usr/sbin/netstat", "-ib"},
                                                                         {"/usr/sbin/netstat", "-ib"},
                                                                         {"/usr/sbin/system_profiler",
                                                                          "SPAirPortDataType"}}));

  // With both commands failing the reader still returns a snapshot with no interface, zero deltas
  // and no Wi-Fi name. The firewall flag comes from the security reader and stays true.
  runner.script(MacNetworkStatsReader::countersCommand, std::nullopt);
  runner.script(MacNetworkStatsReader::wifiCommand, std::nullopt);
  env.onSleep = nullptr;
  EXPECT_EQ(reader.read(), (NetworkStatsReader::Snapshot{std::nullopt, 0, 0, std::nullopt, true}));
}

}  // namespace
}  // namespace morvantide::services
