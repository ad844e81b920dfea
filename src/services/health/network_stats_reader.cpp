/*
 * Samples the interface counters twice around a sleep, picks the busiest interface, and assembles
 * the Network snapshot. read() relies only on the virtual interfaceCounters and wifiNetworkName,
 * so a source supplies just those two. The security reader supplies the firewall state. The Mac
 * source gets its counters and Wi-Fi name by parsing netstat and system_profiler text.
 */
#include "services/health/network_stats_reader.h"

#include "services/parsers/text_fields.h"

namespace morvantide::services {

NetworkStatsReader::Snapshot NetworkStatsReader::read(std::stop_token stop) const {
  const auto before = interfaceCounters();
  // The differences below are used as per-second rates only because sampleInterval is one second.
  env_.sleepFor(sampleInterval, stop);
  const auto after = interfaceCounters();
  Snapshot snapshot;
  snapshot.wifiNetworkName = wifiNetworkName();
  snapshot.firewallEnabled = security_.read().firewallEnabled;
  // Without an interface in both samples, the rates stay 0 and the name stays absent.
  if (const auto primary = primaryInterface(before, after)) {
    snapshot.interfaceName = primary->name;
    snapshot.bytesInPerSecond = primary->inDelta;
    snapshot.bytesOutPerSecond = primary->outDelta;
  }
  return snapshot;
}

std::optional<NetworkStatsReader::PrimaryInterface> NetworkStatsReader::primaryInterface(
    const InterfaceCounters& before, const InterfaceCounters& after) {
  std::optional<PrimaryInterface> taken;
  // The 0 start does not bar a negative total, since the !taken test always takes the first shared
  // interface.
  double takenTotal = 0;
  for (const auto& [name, counters] : after) {
    const auto earlier = before.find(name);
    if (earlier == before.end()) continue;
    // In floating point: counters from a tool's text may be anything, and their difference must
    // not overflow.
    const double in = static_cast<double>(counters.received) - static_cast<double>(earlier->second.received);
    const double out = static_cast<double>(counters.sent) - static_cast<double>(earlier->second.sent);
    // Strict greater-than keeps the earlier name on a tie: if en0 and en1 both total 500, en0
    // stays.
    if (!taken || in + out > takenTotal) {
      taken = PrimaryInterface{name, in, out};
      takenTotal = in + out;
    }
  }
  return taken;
}

NetworkStatsReader::InterfaceCounters MacNetworkStatsReader::interfaceCounters() const {
  const auto text = runner_.run(countersCommand);
  return text ? parseNetstat(*text) : InterfaceCounters{};
}

std::optional<std::string> MacNetworkStatsReader::wifiNetworkName() const {
  const auto text = runner_.run(wifiCommand);
  return text ? wifiNameFromProfiler(*text) : std::nullopt;
}

NetworkStatsReader::InterfaceCounters MacNetworkStatsReader::parseNetstat(std::string_view text) {
  InterfaceCounters counters;
  const auto all = text::lines(text);
  // Starts at 1 to skip the heading line.
  for (std::size_t i = 1; i < all.size(); ++i) {
    const auto parts = text::fields(all[i], " ");
    if (parts.size() < 10 || !parts[0].starts_with("en")) continue;
    const auto received = text::parseInt64(parts[6]);
    const auto sent = text::parseInt64(parts[9]);
    if (!received || !sent) continue;
    // The last line seen for a name wins.
    counters.insert_or_assign(std::string(parts[0]), Counters{*received, *sent});
  }
  return counters;
}

std::optional<std::string> MacNetworkStatsReader::wifiNameFromProfiler(std::string_view text) {
  constexpr std::string_view heading = "Current Network Information:";
  const std::size_t found = text.find(heading);
  if (found == std::string_view::npos) return std::nullopt;
  // The name is taken from the line after the heading, not from the heading's own line.
  const std::size_t lineEnd = text.find('\n', found + heading.size());
  if (lineEnd == std::string_view::npos) return std::nullopt;
  std::string_view next = text.substr(lineEnd + 1);
  next = next.substr(0, next.find('\n'));
  // The inner trim removes blanks, the outer one colons: "      HomeNet:" becomes "HomeNet".
  return std::string(text::trim(text::trim(next), ":"));
}

}  // namespace morvantide::services
