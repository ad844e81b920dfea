/*
 * Checks how unit-file text is read without a service manager: the programs named by ExecStart= in
 * [Service], the Description= of [Unit], and % specifiers expanded in a program path. The tests
 * are table-driven and print the case's label or input on failure.
 */
#include "services/parsers/unit_file.h"

#include <gtest/gtest.h>

namespace morvantide::services {
namespace {

using Programs = std::vector<std::string>;

TEST(UnitFile, NamesTheProgramOfEachExecStartOfTheServiceSection) {
  // Each case gives a label, the unit text, and the program paths expected in the order of their
  // ExecStart= lines.
  const struct {
    const char* what;
    const char* text;
    Programs expected;
  } cases[] = {
      {"a plain line", "[Unit]\nDescription=Sync\n[Service]\nExecStart=/usr/bin/sync --daemon\n", {"/usr/bin/sync"}},
      {"prefixes", "[Service]\nExecStart=-@:+/opt/a b\nExecStart=!!/opt/c\n", {"/opt/a", "/opt/c"}},
      {"quoting", "[Service]\nExecStart=\"/opt/My Tool/run\" x\nExecStart='/opt/q' y\nExecStart=/opt/a\\ b\n",
       {"/opt/My Tool/run", "/opt/q", "/opt/a b"}},
      {"a continued line", "[Service]\nExecStart=\\\n  /usr/bin/long \\\n  --arg\n", {"/usr/bin/long"}},
      {"an empty setting drops what came before", "[Service]\nExecStart=/a\nExecStart=\nExecStart=/b\n", {"/b"}},
      {"other sections and keys", "[Unit]\nExecStart=/not\n[Service]\nExecStartPre=/pre\n[Install]\nExecStart=/no\n",
       {}},
      {"comments and blanks", "[Service]\n# ExecStart=/commented\n\n  ExecStart = /spaced\r\n", {"/spaced"}},
  };
  // By these cases, the prefixes - @ : + ! are stripped and quotes and backslash-escaped blanks
  // are resolved. A trailing backslash joins lines, an empty ExecStart= clears the list, and only
  // the first word of each line is taken.
  for (const auto& c : cases) EXPECT_EQ(execStartPrograms(c.text), c.expected) << c.what;
}

// Where no service manager answers, the Startup Manager shows a unit as its file describes it.
TEST(UnitFile, TheDescriptionIsTheLastDescriptionOfTheUnitSection) {
  const struct {
    const char* text;
    std::optional<std::string> expected;
  } cases[] = {
      {"[Unit]\nDescription=Sync the notes\n[Service]\nExecStart=/a\n", "Sync the notes"},
      {"[Unit]\nDescription=Old\nDescription = New  \r\n", "New"},
      {"[Unit]\nDescription=Sync the\\\n  notes\n", "Sync the notes"},
      {"[Unit]\nDescription=Sync\nDescription=\n", std::nullopt},
      {"[Service]\nDescription=Not the unit's\n[Unit]\n# Description=commented\n", std::nullopt},
      {"[Unit]\nDescription=100%% done for %n\n", "100%% done for %n"},
      {"", std::nullopt},
  };
  // The later Description= wins and an empty one resets to none. % text stays as written, since no
  // specifiers are expanded here.
  for (const auto& c : cases) EXPECT_EQ(unitDescription(c.text), c.expected) << c.text;
}

// A program written with specifiers is the file systemd starts, not the text as written; one
// whose specifier has no known value cannot be told.
TEST(UnitFile, SpecifiersArePutInAsSystemdDoes) {
  // Only h, u and U have values. Any other specifier, or a lone % at the end, makes the whole word
  // unknown, while %% gives one %.
  const UnitSpecifiers specifiers{{'h', "/home/ann"}, {'u', "ann"}, {'U', "1000"}};
  const struct {
    std::string_view word;
    std::optional<std::string> expected;
  } cases[] = {
      {"%h/bin/sync", "/home/ann/bin/sync"},
      {"/opt/%u/run-%U", "/opt/ann/run-1000"},
      {"/opt/100%%/tool", "/opt/100%/tool"},
      {"/usr/bin/plain", "/usr/bin/plain"},
      {"%Y/tool", std::nullopt},
      {"/opt/tool%", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(withSpecifiers(c.word, specifiers), c.expected) << c.word;
}

}  // namespace
}  // namespace morvantide::services
