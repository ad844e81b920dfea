/*
 * Tests LinuxSystemInfoReader on a laptop tree, a board tree and an empty tree. The model comes
 * from the DMI product name or the device-tree model, and the processor from cpuinfo's model name.
 * The system name comes from PRETTY_NAME in /etc/os-release or /usr/lib/os-release, and memory
 * from MemTotal in kB times 1024. Uptime and host name come from the facts, and the serial is
 * returned only when asked for.
 */
#include "services/health/linux/linux_system_info_reader.h"

#include <gtest/gtest.h>

#include <map>

#include "platform/testing/fake_machine_facts.h"
#include "support/temp_dir.h"

namespace morvantide::services {
namespace {

using namespace std::string_literals;
using Info = SystemInfoReader::Info;
using Files = std::map<std::string, std::string>;

// The model name is repeated for each processor, and the first one is taken. PRETTY_NAME is picked
// over NAME, and the comment line is skipped.
const Files kLaptop = {
    {"sys/class/dmi/id/product_name", "ThinkPad X1 Carbon Gen 11\n"},
    {"sys/class/dmi/id/product_serial", "PF3ABCDE\n"},
    {"proc/cpuinfo", "processor\t: 0\nvendor_id\t: GenuineIntel\nmodel name\t: 13th Gen Intel(R) Core(TM) i7-1365U\n"
                     "\nprocessor\t: 1\nmodel name\t: 13th Gen Intel(R) Core(TM) i7-1365U\n"},
    {"etc/os-release", "# comment\nNAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n"},
    {"proc/meminfo", "MemTotal:       32541320 kB\nMemAvailable:   20000000 kB\n"},
};

// The device-tree model ends in a NUL that must not reach the result. The single quotes around
// PRETTY_NAME are removed while the double quotes inside are kept. With no product_serial, the
// serial stays empty even when asked for.
const Files kBoard = {
    {"proc/device-tree/model", "Raspberry Pi 4 Model B Rev 1.4\0"s},
    {"proc/cpuinfo", "processor\t: 0\nBogoMIPS\t: 108.00\nCPU part\t: 0xd08\n"},
    {"usr/lib/os-release", "PRETTY_NAME='Raspbian \"GNU\"/Linux 11'\n"},
};

Info readFrom(const Files& files, bool includeSerial) {
  morvantide::testing::TempDir root;
  for (const auto& [path, contents] : files) morvantide::testing::writeFile(root / path, contents);
  platform::testing::FakeMachineFacts facts;
  facts.uptimeValue = std::chrono::duration<double>(3600.5);
  facts.hostNameValue = "forge";
  // The temporary tree is removed when this returns, after the read has finished.
  return LinuxSystemInfoReader(KernelFiles(platform::systemFileSystem(), root.path()), facts).read(includeSerial);
}

TEST(LinuxSystemInfoReader, FactsComeFromDmiCpuinfoOsReleaseMeminfoAndTheMachine) {
  EXPECT_EQ(readFrom(kLaptop, false),
            (Info{"ThinkPad X1 Carbon Gen 11", "13th Gen Intel(R) Core(TM) i7-1365U", "Debian GNU/Linux 12 (bookworm)",
                  32541320LL * 1024, 3600.5, "forge", std::nullopt}));
  // The serial is read only when includeSerial is true.
  EXPECT_EQ(readFrom(kLaptop, true).serialNumber, "PF3ABCDE");
}

TEST(LinuxSystemInfoReader, MissingFactsFallBackAsTheScreenExpects) {
  // A board without DMI or a processor name: the device-tree model stands for both.
  EXPECT_EQ(readFrom(kBoard, true), (Info{"Raspberry Pi 4 Model B Rev 1.4", "Raspberry Pi 4 Model B Rev 1.4",
                                          "Raspbian \"GNU\"/Linux 11", 0, 3600.5, "forge", std::nullopt}));
  // With nothing to read, the model and processor read "Unknown", the system reads "Linux" and
  // memory is 0.
  EXPECT_EQ(readFrom({}, true), (Info{"Unknown", "Unknown", "Linux", 0, 3600.5, "forge", std::nullopt}));
}

}  // namespace
}  // namespace morvantide::services
