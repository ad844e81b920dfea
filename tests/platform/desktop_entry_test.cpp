/*
 * Checks the desktop-entry parser and the Exec splitter. parseDesktopEntry gives an entry only
 * when a [Desktop Entry] group exists, and it reads unlocalised keys from that group alone;
 * splitExec turns an Exec value into arguments, or into nullopt.
 */
#include "platform/desktop_entry.h"

#include <gtest/gtest.h>

namespace morvantide::platform {
namespace {

using Arguments = std::vector<std::string>;

TEST(DesktopEntry, ReadsOnlyTheUnlocalisedKeysOfTheEntryGroup) {
  const auto entry = parseDesktopEntry(
      "# A comment\n"
      "[Desktop Entry]\r\n"
      "Type = Application\n"
      "Name[de]=Texteditor\n"
      "Name=Text\\sEditor\n"
      "Exec=/usr/bin/editor --new-window %U\n"
      "NoDisplay=true\n"
      "Terminal=false\n"
      "\n"
      "[Desktop Action new]\n"
      "Name=New Window\n"
      "Exec=/usr/bin/other\n"
      "Hidden=true\n");
  ASSERT_TRUE(entry);
  // Spaces around '=' are trimmed, the escape in Name becomes a space and the \r\n after the
  // header is accepted; Name[de] and every key of the action group, Hidden among them, are not
  // read.
  EXPECT_EQ(*entry, (DesktopEntry{
                        "Application", "Text Editor", {"/usr/bin/editor", "--new-window", "%U"}, false, true, false}));

  // With no [Desktop Entry] group there is no entry, though an Exec key is present.
  EXPECT_FALSE(parseDesktopEntry("[Desktop Action new]\nExec=x\n"));
  // Broken quoting starts nothing.
  EXPECT_TRUE(parseDesktopEntry("[Desktop Entry]\nExec=\"/opt/app %f\n")->exec.empty());
}

TEST(DesktopEntry, SplitsExecLinesByTheQuotingRules) {
  struct Case {
    std::string_view value;
    std::optional<Arguments> arguments;
  };
  const Case cases[] = {
      {"firefox-esr %u", Arguments{"firefox-esr", "%u"}},
      {"  spaced   out  ", Arguments{"spaced", "out"}},
      {"\"/opt/My App/app\" --flag", Arguments{"/opt/My App/app", "--flag"}},
      {R"("/opt/a\"b\\c\$d\`e")", Arguments{"/opt/a\"b\\c$d`e"}},
      // Outside quotes a backslash is an ordinary character.
      {R"(/opt/a\b)", Arguments{R"(/opt/a\b)"}},
      {"\"\"", Arguments{""}},
      {"", Arguments{}},
      {"\"/opt/app", std::nullopt},
  };
  // An unterminated quote gives nullopt, while an empty value gives an empty list.
  for (const auto& [value, arguments] : cases) EXPECT_EQ(splitExec(value), arguments) << value;
}

}  // namespace
}  // namespace morvantide::platform
