/*
 * Checks the parsers that turn the text of package, Flatpak and service-manager tools into maps,
 * structs and lists: dpkg path-owner lines, dpkg package rows, a Flatpak deploy line, unit-file
 * listings and unit property blocks. Each test feeds a literal tool output with awkward lines
 * mixed in and compares the whole result, so any line that is wrongly kept or dropped shows up as
 * a difference.
 */
#include "services/parsers/software_tool_output.h"

#include <gtest/gtest.h>

namespace morvantide::services::software_tool_output {
namespace {

TEST(SoftwareToolOutput, DpkgSearchNamesTheFirstPackageOfEachPath) {
  // As the expected map shows, the owner list ends at the first colon followed by a blank. So a
  // colon inside a package name (libc6:amd64) or inside the path (My Player: the remix) stays in
  // place. Diversion lines and the dpkg-query not-found message give no entry, and the trailing \r
  // is not part of the path.
  const auto owners = parseDpkgOwners(
      "gimp: /usr/share/applications/gimp.desktop\n"
      "libreoffice-common, libreoffice-writer: /usr/share/applications/libreoffice-writer.desktop\n"
      "diversion by dash from: /bin/sh\n"
      "diversion by dash to: /bin/sh.distrib\n"
      "libc6:amd64: /usr/lib/x86_64-linux-gnu/libc.so.6\n"
      "vlc-bin: /usr/share/applications/My Player: the remix.desktop\r\n"
      "dpkg-query: no path found matching pattern /usr/share/applications/x.desktop\n");
  // The transparent comparator has to match the map type parseDpkgOwners returns for EXPECT_EQ to
  // compile. The two-owner line keeps only libreoffice-common, the name before the comma.
  const std::map<std::string, std::string, std::less<>> expected{
      {"/usr/share/applications/gimp.desktop", "gimp"},
      {"/usr/share/applications/libreoffice-writer.desktop", "libreoffice-common"},
      {"/usr/lib/x86_64-linux-gnu/libc.so.6", "libc6:amd64"},
      {"/usr/share/applications/My Player: the remix.desktop", "vlc-bin"},
  };
  EXPECT_EQ(owners, expected);
  // Empty output gives an empty map, not a failure.
  EXPECT_TRUE(parseDpkgOwners("").empty());
}

TEST(SoftwareToolOutput, DpkgPackagesGiveTheirInstalledSizeInBytesAndArchitecture) {
  // Rows are tab-separated name, installed size and architecture. The size is scaled by 1024, so
  // 19811 becomes 20286464 bytes.
  const auto packages = parseDpkgPackages(
      "gimp\t19811\tamd64\n"
      "libc6:amd64\t12987\tamd64\n"
      "fonts-dejavu\t\tall\n"
      "broken\tlots\tamd64\n");
  // A row whose size is empty or not a number is still kept, with no size, so all four rows appear
  // and only the size is missing.
  ASSERT_EQ(packages.size(), 4u);
  EXPECT_EQ(packages.at("gimp"), (DpkgPackage{19811 * 1024, "amd64"}));
  EXPECT_EQ(packages.at("libc6:amd64").installedBytes, 12987 * 1024);
  EXPECT_EQ(packages.at("fonts-dejavu"), (DpkgPackage{std::nullopt, "all"}));
  EXPECT_FALSE(packages.at("broken").installedBytes);
}

TEST(SoftwareToolOutput, FlatpakInfoGivesArchitectureSizeAndFolder) {
  // The line is ref, size in bytes and folder, separated by blanks. The architecture is the third
  // part of the ref, so app/org.gimp.GIMP/x86_64/stable gives x86_64.
  EXPECT_EQ(parseFlatpakInfo("app/org.gimp.GIMP/x86_64/stable 357654528 "
                             "/var/lib/flatpak/app/org.gimp.GIMP/x86_64/stable/5d1e\n"),
            (FlatpakDeploy{"x86_64", 357654528, "/var/lib/flatpak/app/org.gimp.GIMP/x86_64/stable/5d1e"}));
  // A folder holding a blank is kept whole, so the folder is everything after the size.
  EXPECT_EQ(parseFlatpakInfo("app/a.B/aarch64/beta 12 /home/my files/.local/share/flatpak/app/a.B/x\n")->location,
            "/home/my files/.local/share/flatpak/app/a.B/x");
  // No result for empty text, a runtime ref rather than an app, a size that is not a number, or a
  // line without a folder.
  for (const char* bad : {"", "\n", "runtime/org.gnome.Platform/x86_64/45 10 /x", "app/a.B/x86_64/stable lots /x",
                          "app/a.B/x86_64/stable 10"}) {
    EXPECT_FALSE(parseFlatpakInfo(bad)) << bad;
  }
}

TEST(SoftwareToolOutput, UnitFilesAreReadWithoutTheirLegend) {
  // The header row, the blank line and the count footer give no units. Trailing blanks are
  // ignored, and only the first two columns are kept, so a vendor preset of "-" does not matter.
  const auto units = parseUnitFiles(
      "UNIT FILE                     STATE   VENDOR PRESET\n"
      "pipewire.service              enabled enabled\n"
      "syncthing.service             enabled enabled      \n"
      "backup.timer                  disabled -\n"
      "\n"
      "3 unit files listed.\n");
  EXPECT_EQ(units, (std::vector<UnitFileState>{
                       {"pipewire.service", "enabled"}, {"syncthing.service", "enabled"}, {"backup.timer", "disabled"}}));
}

// Each unit's properties end at an empty line; a property may hold "=" and blanks, and a unit
// without a property the parser reads still counts, so that the units keep their places.
TEST(SoftwareToolOutput, UnitDescriptionsAreReadUnitByUnitInTheirOrder) {
  // Blocks may end in CRLF and may give Description before Id. A Description may hold "=" and
  // blanks. The last block needs no closing blank line, and its empty Description= gives an empty
  // text.
  const auto units = parseUnitDescriptions(
      "Id=backup.timer\nDescription=Nightly backup = keep 7\n\n"
      "Description=PipeWire Multimedia Service\r\nId=pipewire.service\r\n\r\n"
      "Names=alias.service\n\n"
      "Id=last.service\nDescription=");
  EXPECT_EQ(units, (std::vector<UnitDescription>{{"backup.timer", "Nightly backup = keep 7"},
                                                 {"pipewire.service", "PipeWire Multimedia Service"},
                                                 {"", ""},
                                                 {"last.service", ""}}));
  // Empty output gives no units rather than one empty unit.
  EXPECT_TRUE(parseUnitDescriptions("").empty());
}

}  // namespace
}  // namespace morvantide::services::software_tool_output
