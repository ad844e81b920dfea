/*
 * Gives a file or folder name a short explanation and a safe-to-delete flag from a fixed table.
 * lookup lower-cases the name with lowered, then walks the table entries in order and each entry's
 * keys in order. It returns a copy of the first entry whose key appears anywhere in the name.
 * explain falls back to a per-category text when nothing matches. The table is a function-local
 * static built once on first use and only read afterwards, so every caller shares it.
 */
#include "engine/cleaning/vesk_knowledge_base.h"

#include <utility>

namespace morvantide::engine::VeskKnowledgeBase {
namespace {

// Earlier entries win: a name that holds keys of several entries gets the first of them.
const std::vector<Entry>& entries() {
  // Keys match as substrings anywhere in the lowered name, so any name containing "docker" gets
  // that entry. Keys must be written in lower case, because only the name is lowered and an
  // upper-case key would never match. A key with a slash such as "/cellar" matches only a name
  // that holds the slash too, such as a path.
  static const std::vector<Entry> kEntries{
      {{"com.apple.bird"},
       "com.apple.bird is the iCloud Drive sync daemon's cache. It's safe to delete — macOS rebuilds it automatically, and your iCloud files themselves aren't affected since they live on Apple's servers and sync back down.",
       true},
      {{"com.apple.akd"},
       "com.apple.akd is the Apple ID authentication daemon's cache. Safe to delete; you may briefly need to re-authenticate iCloud-related services afterward.",
       true},
      {{"com.apple.photoanalysisd", "photoanalysisd"},
       "This is Photos' background analysis cache (faces, scenes, memories). Safe to delete — Photos will just re-analyze your library in the background afterward, which can take a while on a large library.",
       true},
      {{"mds", "mdworker", "spotlight"},
       "These are Spotlight's indexing caches. Safe to delete, but Spotlight will re-index your disk afterward, which can briefly spike CPU and disk usage.",
       true},
      {{"derived data", "deriveddata"},
       "Xcode's DerivedData holds build artifacts and indexes for your projects. Always safe to delete — Xcode rebuilds it on your next build, though that next build will be slower than usual.",
       true},
      {{"node_modules"},
       "node_modules holds a JavaScript project's installed dependencies. Safe to delete if you can re-run `npm install` or `yarn install` afterward — just not while the project is actively running.",
       true},
      {{"_cacache", "npm cache", ".npm"},
       "This is npm's package download cache, used to speed up future installs. Safe to delete — npm just re-downloads packages as needed, slightly slower the next time.",
       true},
      {{"thumbnails"},
       "These are the small previews of your pictures, videos and documents that file managers and image viewers keep in ~/.cache/thumbnails. Safe to delete — they're drawn again as you browse your folders, which can be a little slower the first time.",
       true},
      {{"homebrew", "/cellar"},
       "Homebrew's cache stores downloaded package archives so reinstalls don't need the internet. Safe to delete with `brew cleanup` or via Smart Clean — it doesn't affect already-installed software.",
       true},
      {{"cocoapods"},
       "CocoaPods caches downloaded pod sources. Safe to delete; `pod install` will re-download what it needs.",
       true},
      {{"docker"},
       "Docker Desktop's data can include images and containers you still want. I'd be cautious here — review what's listed before removing; unlike most caches, this can hold actual data you built and haven't pushed anywhere else.",
       false},
      {{"keychain", ".keychain"},
       "Keychain files store saved passwords and credentials. Do not delete these — you'd lose saved logins. Morvantide never targets keychain files.",
       false},
      {{"saved application state", ".savedstate"},
       "This is what lets an app reopen its windows exactly as you left them after a restart. Safe to delete — the app just opens fresh next time instead of restoring its previous window layout.",
       true},
      {{"diagnosticreports", "diagnostic reports"},
       "These are crash and diagnostic logs macOS keeps for troubleshooting. Safe to delete unless you specifically need to send one to a developer or Apple Support.",
       true},
      {{"minidumps", "crash reports"},
       "These are crash reports an app saved when it quit unexpectedly, kept to be sent to its developers. Safe to delete — the app runs the same without them; only reports not sent yet are lost.",
       true},
  };
  // Returned by reference; lookup copies the matching entry into its result, so callers never hold
  // onto the table itself.
  return kEntries;
}

// The explanation used when no table key matches: one fixed text for each category.
std::string_view fallbackText(CleanCategory category) {
  switch (category) {
    case CleanCategory::userCaches:
      return "A per-app cache folder, named after that app's bundle identifier. Apps use caches to store temporary data that speeds them up — safe to delete, the app rebuilds whatever it actually needs.";
    case CleanCategory::userLogs:
      return "A log file an app writes for its own diagnostics. Safe to delete — it doesn't affect how the app runs, you'd just lose history useful for troubleshooting a specific past problem.";
    case CleanCategory::xcodeDerivedData:
      return "Xcode build artifacts and indexes for one of your projects. Safe to delete — Xcode rebuilds it on your next build, which will take longer than usual.";
    case CleanCategory::xcodeArchives:
      return "An exported build archive from Xcode. Safe to delete unless you specifically need to re-export or re-submit this exact build without recompiling from source.";
    case CleanCategory::packageManagerCaches:
      return "A package manager's local download cache. Safe to delete — your next install just re-downloads what it needs, which takes longer and requires an internet connection.";
    case CleanCategory::tempFiles:
      return "A temporary file created by the system or an app for short-term use. Listed only when nothing in it "
             "has been modified or read for a day and no running program has it open — safe to delete.";
    case CleanCategory::browserData:
      return "Browser cache or local storage — speeds up websites you've visited. Safe to delete; sites may load slower on first visit and you may need to sign in again. Passwords in Keychain are not touched.";
    case CleanCategory::mailAttachments:
      return "A file stored by the Mail app, often an attachment from an email. Review before deleting — Morvantide moves it to the Trash so you can recover it.";
    case CleanCategory::downloadsClutter:
      return "A large file in Downloads that hasn't been modified in 90+ days. Often forgotten installers or old exports — review before cleaning.";
  }
  // Reached only for a value outside the enumerators. It gives an empty text, which explain still
  // wraps as an entry with no keys that is marked safe to delete.
  return {};
}

// Lower-cases a UTF-8 name for matching. The keys are ASCII, so only letters whose lower case
// holds an ASCII letter matter: A-Z, the Kelvin sign (U+212A, "k") and the capital I with dot
// (U+0130, "i" and a combining dot). Every other lower case is made of bytes no key contains.
std::string lowered(std::string_view name) {
  // Multi-byte upper-case forms, each tried at the current position before the one-byte step. A
  // replacement can be longer than what it replaces, so out may outgrow the size reserved for it.
  static constexpr std::pair<std::string_view, std::string_view> kSpecial[] = {
      {"\xE2\x84\xAA", "k"},
      {"\xC4\xB0", "i\xCC\x87"},
  };
  std::string out;
  out.reserve(name.size());
  // i advances by the length of a matched form, or else by one byte. A multi-byte sequence that is
  // not in kSpecial is copied byte by byte unchanged, since none of its bytes lie in A-Z.
  for (std::size_t i = 0; i < name.size();) {
    bool replaced = false;
    for (const auto& [upper, lower] : kSpecial) {
      // substr clamps at the end of the name, so a form cut short by the end simply compares
      // unequal and nothing is read past the end.
      if (name.substr(i, upper.size()) == upper) {
        out += lower;
        i += upper.size();
        replaced = true;
        break;
      }
    }
    if (replaced) continue;
    const char c = name[i++];
    // Only ASCII A-Z are shifted. Bytes at or above 0x80 fall outside that range whether char is
    // signed or not, so they pass through as they are.
    out += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return out;
}

}  // namespace

// Example: "My Node_Modules" lowers to "my node_modules", which contains the key "node_modules",
// so that entry is returned.
std::optional<Entry> lookup(std::string_view name) {
  const std::string lower = lowered(name);
  // Table order decides ties. A name containing both "thumbnails" and "docker" gets the thumbnails
  // entry, because it comes first.
  for (const auto& entry : entries()) {
    for (const auto& key : entry.matches) {
      // Returns a copy, so the caller may change it without touching the shared table.
      if (lower.find(key) != std::string::npos) return entry;
    }
  }
  // An empty name matches nothing, since every key in the table is non-empty and cannot be found
  // in an empty string.
  return std::nullopt;
}

Entry explain(std::string_view name, CleanCategory category) {
  if (auto entry = lookup(name)) return *entry;
  // The fallback carries no keys and is marked safe to delete, whatever the category.
  return Entry{{}, std::string(fallbackText(category)), true};
}

}  // namespace morvantide::engine::VeskKnowledgeBase
