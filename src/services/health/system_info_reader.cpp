/*
 * Finds the serial number by running ioreg and taking the quoted value after its key, and turns
 * raw system-control strings into text. All three functions are static and keep no state, and a
 * failure gives none rather than an error.
 */
#include "services/health/system_info_reader.h"

#include "services/parsers/text_fields.h"

namespace morvantide::services {

std::optional<std::string> SystemInfoReader::readSerialNumber(const platform::CommandRunner& runner) {
  const auto text = runner.run(serialNumberCommand);
  return text ? serialNumberFromRegistry(*text) : std::nullopt;
}

std::optional<std::string> SystemInfoReader::serialNumberFromRegistry(std::string_view text) {
  constexpr std::string_view key = "IOPlatformSerialNumber\" = \"";
  const std::size_t found = text.find(key);
  if (found == std::string_view::npos) return std::nullopt;
  const std::string_view rest = text.substr(found + key.size());
  const std::size_t close = rest.find('"');
  if (close == std::string_view::npos) return std::nullopt;
  return std::string(rest.substr(0, close));
}

std::optional<std::string> SystemInfoReader::controlString(std::string_view value) {
  if (value.empty()) return std::nullopt;
  // When there is no zero byte, find gives npos and substr keeps the whole value.
  return text::replacingInvalidUtf8(value.substr(0, value.find('\0')));
}

}  // namespace morvantide::services
