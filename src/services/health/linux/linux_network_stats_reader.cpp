/*
 * Supplies the Linux side of the network sample that NetworkStatsReader::read drives. The byte
 * counters are read per interface from the kernel's sysfs tree, and the Wi-Fi name is parsed from
 * the text that the command runner gets back from iw.
 */
#include "services/health/linux/linux_network_stats_reader.h"

#include "services/parsers/text_fields.h"

namespace morvantide::services {

NetworkStatsReader::InterfaceCounters LinuxNetworkStatsReader::interfaceCounters() const {
  InterfaceCounters counters;
  const std::filesystem::path interfaces = "sys/class/net";
  for (const auto& name : files_.list(interfaces)) {
    const auto folder = interfaces / name;
    // Only interfaces with a device link count, which keeps virtual ones out of the
    // busiest-interface choice.
    if (!files_.exists(folder / "device")) continue;
    const auto received = files_.integer(folder / "statistics/rx_bytes");
    const auto sent = files_.integer(folder / "statistics/tx_bytes");
    // An interface missing either counter is left out entirely rather than recorded with a zero.
    if (received && sent) counters.emplace(name, Counters{*received, *sent});
  }
  return counters;
}

std::optional<std::string> LinuxNetworkStatsReader::wifiNetworkName() const {
  const auto text = runner_.run(wifiCommand);
  return text ? ssidFromIw(*text) : std::nullopt;
}

std::optional<std::string> LinuxNetworkStatsReader::ssidFromIw(std::string_view text) {
  for (const auto line : text::lines(text)) {
    const auto trimmed = text::trim(line, " \t\r");
    if (!trimmed.starts_with("ssid ")) continue;
    // substr(5) drops "ssid " itself; a name that decodes to empty falls through to the next
    // interface's line.
    auto name = text::replacingInvalidUtf8(text::decodingHexEscapes(trimmed.substr(5)));
    if (!name.empty()) return name;
  }
  return std::nullopt;
}

}  // namespace morvantide::services
