/*
 * Exercises the reader, splitter and editor for desktop entry text. parseDesktopEntry takes only
 * the [Desktop Entry] group into a DesktopEntry. Its Exec value goes through splitExec and can
 * then be stripped by withoutFieldCodes. localeKeys chooses which localized Name wins, and showsIn
 * filters an entry against the current desktops. withDesktopEntryKey rewrites the raw text, and
 * its output must parse back to the value it wrote.
 */
#include "platform/freedesktop/desktop_entry.h"

#include <gtest/gtest.h>

namespace morvantide::platform {
namespace {

using Arguments = std::vector<std::string>;

TEST(DesktopEntry, ReadsTheKeysOfTheEntryGroupOnly) {
  // The text mixes a comment, a CRLF group header, spaces around "=", a localized Name and an
  // escape. The Exec and Hidden keys of the action group must not reach the entry.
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
  DesktopEntry expected;
  expected.type = "Application";
  // In a value, "\s" decodes to a space. Name[de] is ignored here because no locale keys are
  // passed.
  expected.name = "Text Editor";
  // Splitting keeps the field code %U as an argument. Only withoutFieldCodes removes such codes.
  expected.exec = {"/usr/bin/editor", "--new-window", "%U"};
  expected.noDisplay = true;
  EXPECT_EQ(*entry, expected);

  // A text with no [Desktop Entry] group gives no entry at all, even when another group holds
  // keys.
  EXPECT_FALSE(parseDesktopEntry("[Desktop Action new]\nExec=x\n"));
  // Broken quoting starts nothing.
  EXPECT_TRUE(parseDesktopEntry("[Desktop Entry]\nExec=\"/opt/app %f\n")->exec.empty());
}

// A boolean of the format is "true" or "false", nothing else: only "true" hides or keeps an entry
// out of menus, and a value written any other way counts as not set.
TEST(DesktopEntry, OnlyTheWordTrueIsTrue) {
  const struct {
    std::string_view line;
    bool hidden;
  } cases[] = {{"Hidden=true", true},  {"Hidden = true ", true}, {"Hidden=false", false}, {"Hidden=True", false},
               {"Hidden=1", false},    {"Hidden=yes", false},    {"Hidden=", false},      {"Hidden[de]=true", false}};
  // "Hidden = true " shows that spaces around the key and value are trimmed. "Hidden[de]=true"
  // shows that a localized form never sets the plain key. The appended NoDisplay=TRUE checks the
  // same spelling rule on a second key in every case.
  for (const auto& c : cases) {
    const auto entry = parseDesktopEntry("[Desktop Entry]\n" + std::string(c.line) + "\nNoDisplay=TRUE\n");
    ASSERT_TRUE(entry) << c.line;
    EXPECT_EQ(entry->hidden, c.hidden) << c.line;
    EXPECT_FALSE(entry->noDisplay) << c.line;
  }
  // The autostart key follows the same rule: "0" leaves it unset (nullopt), not false.
  EXPECT_EQ(parseDesktopEntry("[Desktop Entry]\nX-GNOME-Autostart-enabled=0\n")->autostartEnabled, std::nullopt);
}

TEST(DesktopEntry, SplitsExecLinesByTheQuotingRules) {
  struct Case {
    std::string_view value;
    std::optional<Arguments> arguments;
  };
  // A nullopt expectation means splitExec rejects the value, as with an unclosed quote. An empty
  // value gives zero arguments, and "\"\"" gives one empty argument. Inside quotes, a backslash
  // escapes a quote, a backslash, "$" and a backtick.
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
  for (const auto& [value, arguments] : cases) EXPECT_EQ(splitExec(value), arguments) << value;
}

TEST(DesktopEntry, TakesTheNameOfTheBestLocaleAndTheKeysOfSessionsAndPackages) {
  const std::string text =
      "[Desktop Entry]\n"
      "Name=Maps\n"
      "Name[de]=Karten\n"
      "Name[de_AT]=Landkarten\n"
      "Name[sr@latin]=Mape\n"
      "Icon=org.gnome.Maps\n"
      "StartupWMClass=maps-app\n"
      "OnlyShowIn=GNOME;Unity;\n"
      "NotShowIn=KDE\\;Plasma;\n"
      "X-GNOME-Autostart-enabled=false\n"
      "X-Flatpak=org.gnome.Maps\n";
  // localeKeys turns each process locale into lookup keys. de_AT.UTF-8 matches exactly,
  // de_CH.UTF-8 falls back to de, and sr_RS@latin matches sr@latin. The locales C, an empty one
  // and fr_FR have no match, so they give the plain Name.
  const struct {
    const char* locale;
    const char* name;
  } cases[] = {
      {"de_AT.UTF-8", "Landkarten"}, {"de_CH.UTF-8", "Karten"}, {"de", "Karten"},     {"sr_RS@latin", "Mape"},
      {"fr_FR.UTF-8", "Maps"},       {"C", "Maps"},             {"", "Maps"},
  };
  for (const auto& c : cases) EXPECT_EQ(parseDesktopEntry(text, localeKeys(c.locale))->name, c.name) << c.locale;
  const auto entry = parseDesktopEntry(text);
  EXPECT_EQ(entry->icon, "org.gnome.Maps");
  EXPECT_EQ(entry->startupWmClass, "maps-app");
  EXPECT_EQ(entry->onlyShowIn, (Arguments{"GNOME", "Unity"}));
  // An escaped semicolon stays inside one list item. The trailing ";" of OnlyShowIn adds no empty
  // item.
  EXPECT_EQ(entry->notShowIn, (Arguments{"KDE;Plasma"}));
  EXPECT_EQ(entry->autostartEnabled, false);
  EXPECT_EQ(entry->flatpak, "org.gnome.Maps");
  // The order of the keys is language_COUNTRY@MODIFIER, then language_COUNTRY, then
  // language@MODIFIER, then language. The ".UTF-8" encoding is dropped, even though it stands
  // before the modifier.
  EXPECT_EQ(localeKeys("sr_RS.UTF-8@latin"), (Arguments{"sr_RS@latin", "sr_RS", "sr@latin", "sr"}));
}

TEST(DesktopEntry, ShowsInTheDesktopsItNamesAndNotInThoseItExcludes) {
  DesktopEntry everywhere;
  DesktopEntry gnomeOnly;
  gnomeOnly.onlyShowIn = {"GNOME"};
  DesktopEntry notKde;
  notKde.notShowIn = {"KDE"};
  const std::vector<std::string> gnome{"ubuntu", "GNOME"};
  const std::vector<std::string> kde{"KDE"};
  // An entry with neither list shows everywhere. With OnlyShowIn, one of its names must be among
  // the current desktops, so an empty desktop list hides it. NotShowIn hides the entry when any
  // desktop it names is current.
  EXPECT_TRUE(showsIn(everywhere, kde));
  EXPECT_TRUE(showsIn(gnomeOnly, gnome));
  EXPECT_FALSE(showsIn(gnomeOnly, kde));
  EXPECT_FALSE(showsIn(gnomeOnly, {}));
  EXPECT_TRUE(showsIn(notKde, gnome));
  EXPECT_FALSE(showsIn(notKde, kde));
}

TEST(DesktopEntry, TakesOutFieldCodes) {
  const struct {
    Arguments exec;
    Arguments expected;
  } cases[] = {
      {{"gimp-2.10", "%U"}, {"gimp-2.10"}},
      {{"app", "--icon", "%i", "%c", "%k", "%f%F"}, {"app", "--icon"}},
      {{"app", "--open=%u", "100%%"}, {"app", "--open=", "100%"}},
      {{"app", "%%", "%x", "%"}, {"app", "%", "%x", "%"}},
      {{"app", ""}, {"app", ""}},
  };
  // An argument that is wholly field codes, such as "%f%F", is removed. "--open=%u" keeps
  // "--open=", and "%%" becomes "%". An unknown "%x", a lone "%" and an empty argument stay.
  for (const auto& c : cases) EXPECT_EQ(withoutFieldCodes(c.exec), c.expected) << c.exec.back();
}

TEST(DesktopEntry, SetsAKeyInPlaceKeepingEveryOtherLine) {
  const struct {
    const char* what;
    std::string text;
    std::optional<std::string> expected;
  } cases[] = {
      {"changes each line of the key in the entry group only",
       "# made by hand\r\n[Desktop Entry]\r\nName=Sync\r\nHidden = false\r\nHidden[de]=x\r\n\r\n"
       "[Desktop Action a]\r\nHidden=false\r\n",
       "# made by hand\r\n[Desktop Entry]\r\nName=Sync\r\nHidden=true\r\nHidden[de]=x\r\n\r\n"
       "[Desktop Action a]\r\nHidden=false\r\n"},
      {"adds the key after the group's last line, before the blank that ends it",
       "[Desktop Entry]\nName=Sync\nExec=sync --daemon\n\n[Desktop Action a]\nName=A\n",
       "[Desktop Entry]\nName=Sync\nExec=sync --daemon\nHidden=true\n\n[Desktop Action a]\nName=A\n"},
      {"adds a line end to a last line without one", "[Desktop Entry]\nName=Sync",
       "[Desktop Entry]\nName=Sync\nHidden=true\n"},
      {"a carriage return without a newline after it ends no line, and the new line is never joined to "
       "the last one's value",
       "[Desktop Entry]\nExec=sync\r", "[Desktop Entry]\nExec=sync\r\nHidden=true\n"},
      {"a text without an entry group", "[Desktop Action a]\nName=A\n", std::nullopt},
  };
  // Without an entry group the result is nullopt. Otherwise the CRLF line ends and the other
  // groups are left as they were, and a spaced "Hidden = false" is rewritten as "Hidden=true".
  for (const auto& c : cases) EXPECT_EQ(withDesktopEntryKey(c.text, "Hidden", "true"), c.expected) << c.what;
  // A value never starts a line of its own.
  EXPECT_FALSE(withDesktopEntryKey("[Desktop Entry]\n", "Hidden", "true\nExec=evil"));
  // What it writes reads back.
  const auto edited = withDesktopEntryKey("[Desktop Entry]\nType=Application\nHidden=true\n", "Hidden", "false");
  // A key rewritten to false must read back as not hidden, so the writer and the parser agree on
  // the format.
  EXPECT_FALSE(parseDesktopEntry(*edited)->hidden);
}

}  // namespace
}  // namespace morvantide::platform
