// Feeds arbitrary text to every parser of the system inspection services: the macOS tools' output
// and the Linux kernel files. The first byte chooses the parser, the rest is its text.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "services/health/hardware_status_reader.h"
#include "services/health/linux/kernel_text.h"
#include "services/health/linux/linux_network_stats_reader.h"
#include "services/health/network_stats_reader.h"
#include "services/health/process_stats_reader.h"
#include "services/health/security_status_reader.h"
#include "services/health/system_info_reader.h"
#include "services/parsers/text_fields.h"

namespace {

using namespace morvantide::services;

// Hands text to the parser that choice picks. Return values are dropped, so each case is there
// only to show the call finishes on any input.
void parse(unsigned char choice, std::string_view text) {
  // The remainder spreads all 256 byte values over the 18 cases: remainders 0 to 3 get 15 byte
  // values each, the rest get 14. For example, byte 200 leaves 2 and picks the netstat pair, and
  // byte 17 picks the text helpers.
  switch (choice % 18) {
    case 0: HardwareStatusReader::parseBattery(text).healthFraction(); break;
    case 1: HardwareStatusReader::parseDiskInfo(text); break;
    case 2: {
      // Two samples: the halves of the text.
      const auto before = MacNetworkStatsReader::parseNetstat(text.substr(0, text.size() / 2));
      // The split works on any length: 5 bytes give the first sample 2 and the second 3, and empty
      // text gives two empty samples.
      const auto after = MacNetworkStatsReader::parseNetstat(text.substr(text.size() / 2));
      NetworkStatsReader::primaryInterface(before, after);
      break;
    }
    case 3: MacNetworkStatsReader::wifiNameFromProfiler(text); break;
    case 4: LinuxNetworkStatsReader::ssidFromIw(text); break;
    case 5: {
      // Sorting is where a bad share would do harm.
      auto stats = MacProcessStatsReader::parsePs(text);
      std::stable_sort(stats.begin(), stats.end(), [](const auto& a, const auto& b) { return a.cpuPercent > b.cpuPercent; });
      break;
    }
    case 6: {
      // The optional always holds a value here, so all three readers treat the text as output that
      // arrived.
      const std::optional<std::string> output(text);
      SecurityStatusReader::gatekeeperFromOutput(output);
      SecurityStatusReader::fileVaultFromOutput(output);
      SecurityStatusReader::firewallFromOutput(output);
      break;
    }
    case 7: SystemInfoReader::serialNumberFromRegistry(text); break;
    case 8: SystemInfoReader::controlString(text); break;
    case 9: kernel_text::parseProcStat(text); break;
    case 10: kernel_text::memoryUsedFraction(kernel_text::parseMeminfo(text)); break;
    case 11: kernel_text::parsePidStat(text); break;
    case 12: kernel_text::rootDeviceNumber(text); break;
    case 13: kernel_text::cpuModelName(text); break;
    case 14: kernel_text::osReleaseValue(text, "PRETTY_NAME"); break;
    case 15: kernel_text::udevFilesystemLabel(text); break;
    case 16: kernel_text::ufwEnabled(text); break;
    case 17:
      text::parseInt64(text);
      text::parseUInt64(text);
      text::parseDouble(text);
      text::decodingHexEscapes(text);
      text::replacingInvalidUtf8(text);
      break;
  }
}

}  // namespace

// An empty input returns at once because there is no choice byte to read. Otherwise the parser
// sees everything after the first byte, one byte shorter than the input.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  parse(data[0], std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
  return 0;
}
