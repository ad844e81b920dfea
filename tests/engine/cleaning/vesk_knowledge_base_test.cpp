#include "engine/cleaning/vesk_knowledge_base.h"

#include <gtest/gtest.h>

namespace morvantide::engine {
namespace {

namespace kb = VeskKnowledgeBase;

// The first key of an entry names it in these tables.
std::optional<std::string> firstKey(const std::optional<kb::Entry>& entry) {
  if (!entry) return std::nullopt;
  return entry->matches.front();
}

TEST(VeskKnowledgeBase, LookupFindsTheFirstEntryInTableOrderWhoseKeyTheNameContains) {
  const std::pair<std::string_view, std::optional<std::string>> cases[] = {
      {"com.apple.bird", "com.apple.bird"},
      {"COM.APPLE.BIRD", "com.apple.bird"},
      {"~/Library/Caches/com.apple.akd", "com.apple.akd"},
      {"photoanalysisd", "com.apple.photoanalysisd"},
      {"cmdstan", "mds"},  // any contiguous run of letters, no word boundaries
      {"Spotlight-V100", "mds"},
      {"Derived Data", "derived data"},
      {"DerivedData", "derived data"},
      {"project/node_modules/docker", "node_modules"},  // row 6 stands before row 10
      {"docker/node_modules", "node_modules"},          // whatever the keys' positions
      {"_cacache", "_cacache"},
      {"/Users/me/.npm", "_cacache"},
      {"~/.cache/thumbnails/large", "thumbnails"},
      {"/opt/homebrew/Cellar", "homebrew"},
      {"/usr/local/Cellar/wget", "homebrew"},
      {"CocoaPods", "cocoapods"},
      {"Docker.raw", "docker"},
      {"login.keychain-db", "keychain"},
      {"\xE2\x84\xAA" "eychain", "keychain"},  // the Kelvin sign lower-cases to "k"
      {"Saved Application State", "saved application state"},
      {"com.example.app.savedState", "saved application state"},
      {"DiagnosticReports", "diagnosticreports"},
      {"Diagnostic Reports", "diagnosticreports"},
      // Crash dumps, by the names the lists give them.
      {"Firefox \u203a k2x8.default-release minidumps", "minidumps"},
      {"Thunderbird \u203a Crash Reports pending", "minidumps"},
      {"com.example.editor", std::nullopt},
      {"npm", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [name, key] : cases) {
    EXPECT_EQ(firstKey(kb::lookup(name)), key) << name;
  }
}

TEST(VeskKnowledgeBase, ExplainFallsBackToTheCategoryAndKeepsUnsafeEntries) {
  // Only the Docker and keychain entries say "do not delete", whatever the category asked with.
  for (const auto category : allCases<CleanCategory>()) {
    const auto keychain = kb::explain("login.keychain-db", category);
    EXPECT_FALSE(keychain.safeToDelete);
    EXPECT_EQ(keychain, *kb::lookup("keychain"));
    EXPECT_FALSE(kb::explain("Docker.raw", category).safeToDelete);
    EXPECT_EQ(kb::explain("com.apple.bird", category), *kb::lookup("com.apple.bird"));
  }
  // A crash dump is a log by its category, but is explained as what it is.
  const auto crash = kb::explain("Firefox \u203a Crash Reports submitted", CleanCategory::userLogs);
  EXPECT_EQ(crash, *kb::lookup("minidumps"));
  EXPECT_NE(crash.explanation, kb::explain("", CleanCategory::userLogs).explanation);
  const auto temp = kb::explain("a1b2c3.tmp", CleanCategory::tempFiles);
  EXPECT_TRUE(temp.matches.empty());
  EXPECT_TRUE(temp.safeToDelete);
  // Temporary entries are offered only when no program can be using them, and the text says so.
  EXPECT_EQ(temp.explanation,
            "A temporary file created by the system or an app for short-term use. Listed only when nothing in it has "
            "been modified or read for a day and no running program has it open — safe to delete.");
  EXPECT_EQ(kb::explain("", CleanCategory::downloadsClutter).explanation,
            "A large file in Downloads that hasn't been modified in 90+ days. Often forgotten installers or old "
            "exports \u2014 review before cleaning.");
  EXPECT_EQ(kb::lookup("node_modules")->explanation,
            "node_modules holds a JavaScript project's installed dependencies. Safe to delete if you can re-run "
            "`npm install` or `yarn install` afterward \u2014 just not while the project is actively running.");
}

TEST(VeskKnowledgeBase, EveryTextIsPlainTextWithEmDashes) {
  std::vector<kb::Entry> all;
  for (const char* name : {"com.apple.bird", "com.apple.akd", "photoanalysisd", "mds", "deriveddata", "node_modules",
                           "_cacache", "homebrew", "cocoapods", "docker", "keychain", ".savedstate",
                           "diagnosticreports", "minidumps"}) {
    all.push_back(*kb::lookup(name));
  }
  for (std::size_t i = 0; i < all.size(); ++i) EXPECT_EQ(all[i].safeToDelete, i != 9 && i != 10) << i;
  for (const auto category : allCases<CleanCategory>()) all.push_back(kb::explain("", category));
  for (const auto& entry : all) {
    SCOPED_TRACE(entry.explanation);
    EXPECT_FALSE(entry.explanation.empty());
    for (const auto& key : entry.matches) EXPECT_EQ(kb::lookup(key), entry);  // no key is shadowed
    // The only character outside ASCII is the em dash, always with a space on each side.
    std::string rest = entry.explanation;
    for (std::size_t at; (at = rest.find(" \u2014 ")) != std::string::npos;) rest.erase(at, 5);
    for (const char c : rest) EXPECT_TRUE(static_cast<unsigned char>(c) < 0x80) << rest;
    EXPECT_EQ(rest.find("--"), std::string::npos);
  }
}

}  // namespace
}  // namespace morvantide::engine
