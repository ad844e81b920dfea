/*
 * Tests for SystemInfoReader. They cover pulling the serial number out of ioreg registry text,
 * running that command through a scripted runner, and turning raw control-string bytes into text.
 */
#include "services/health/system_info_reader.h"

#include <gtest/gtest.h>

#include "platform/testing/scripted_command_runner.h"

namespace morvantide::services {
namespace {

using namespace std::string_literals;
using platform::ProcessOutcome;

TEST(SystemInfoReader, SerialNumberIsTheQuotedTextAfterItsKey) {
  struct Case {
    const char* name;
    std::string text;
    std::optional<std::string> serial;
  };
  // The match needs the quoted key followed by a blank, an equals sign, a blank and a quote, so
  // the form without blanks is not found. The value runs to the next quote: an empty value gives
  // an empty string, and a missing closing quote gives no value.
  const Case cases[] = {
      {"registry text", "  | \"IOPlatformUUID\" = \"1A2B\"\n  | \"IOPlatformSerialNumber\" = \"C02XK1ABJG5J\"\n",
       "C02XK1ABJG5J"},
      {"no closing quote", "  | \"IOPlatformSerialNumber\" = \"C02XK1ABJG5J\n", std::nullopt},
      {"an empty value", "\"IOPlatformSerialNumber\" = \"\"", ""},
      {"the key without its blanks", "\"IOPlatformSerialNumber\"=\"C02XK1ABJG5J\"", std::nullopt},
      {"no key", "+-o J314sAP  <class IOPlatformExpertDevice>\n", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SystemInfoReader::serialNumberFromRegistry(c.text), c.serial);
  }
}

TEST(SystemInfoReader, SerialNumberComesFromTheRegistryTool) {
  platform::testing::ScriptedCommandRunner runner;
  runner.script(SystemInfoReader::serialNumberCommand,
                ProcessOutcome{0, "\"IOPlatformSerialNumber\" = \"C02XK1ABJG5J\"\n"});
  EXPECT_EQ(SystemInfoReader::readSerialNumber(runner), "C02XK1ABJG5J");
  EXPECT_EQ(runner.commandLines(), (std::vector<std::vector<std::string>>{
                                       {"/usr/sbin/ioreg", "-c", "IOPlatformExpertDevice", "-d", "2"}}));
  runner.script(SystemInfoReader::serialNumberCommand, std::nullopt);
  // When ioreg cannot run, the serial number is absent.
  EXPECT_FALSE(SystemInfoReader::readSerialNumber(runner));
}

TEST(SystemInfoReader, ControlStringsEndAtTheirFirstZeroByteOrTheirEnd) {
  struct Case {
    const char* name;
    std::string value;
    std::optional<std::string> text;
  };
  // Zero bytes give no text at all, while a lone zero byte gives an empty string. A byte that is
  // not valid UTF-8 becomes the replacement character U+FFFD.
  const Case cases[] = {
      {"terminated", "Mac14,2\0"s, "Mac14,2"},
      {"without a terminating zero", "Apple M2"s, "Apple M2"},
      {"a zero inside", "Mac\0junk\0"s, "Mac"},
      {"a size of 0", ""s, std::nullopt},
      {"only the zero", "\0"s, ""},
      {"invalid UTF-8", "Chip \xff\0"s, "Chip \xEF\xBF\xBD"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SystemInfoReader::controlString(c.value), c.text);
  }
}

}  // namespace
}  // namespace morvantide::services
