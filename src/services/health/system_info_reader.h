#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/command_runner.h"

namespace morvantide::services {

// The facts of the System Information screen. No state; a reading never fails. The serial number
// is read only when asked for, and nothing here logs it.
class SystemInfoReader {
 public:
  struct Info {
    // The machine's model; "Unknown" when it cannot be read.
    std::string modelIdentifier;
    // The processor's name; the model when it cannot be read, "Unknown" when neither can.
    std::string chip;
    std::string osVersion;
    std::int64_t memoryBytes = 0;
    // Seconds since start-up.
    double uptime = 0;
    std::string hostName;
    // Absent unless asked for and found.
    std::optional<std::string> serialNumber;

    bool operator==(const Info&) const = default;
  };

  virtual ~SystemInfoReader() = default;

  // With `includeSerial` false no serial number is looked for (and no program started).
  virtual Info read(bool includeSerial) const = 0;

  // The macOS serial number: "ioreg -c IOPlatformExpertDevice -d 2" and the quoted text after
  // "IOPlatformSerialNumber\" = \""; none when the tool cannot run or gives no such text.
  inline static const platform::CommandLine serialNumberCommand{"/usr/sbin/ioreg",
                                                                {"-c", "IOPlatformExpertDevice", "-d", "2"}};
  static std::optional<std::string> readSerialNumber(const platform::CommandRunner& runner);
  // The text after the serial-number key up to the next double quote; none without the key or
  // without a closing quote.
  static std::optional<std::string> serialNumberFromRegistry(std::string_view text);

  // A string value as a system control (or a device-tree property) hands it over: the text up to
  // the first zero byte, or all of it when there is none, invalid UTF-8 replaced; none for an
  // empty value (a size of 0).
  static std::optional<std::string> controlString(std::string_view value);
};

}  // namespace morvantide::services
