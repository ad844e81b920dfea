/*
 * Pins the table of wording replacements that platformTerms returns and checks adaptToPlatform on
 * whole texts. The first test compares the table row by row, in order, against a literal copy, so
 * any edit to the table has to be made in both places. The second feeds sentences as the screens
 * show them through adaptToPlatform and expects the exact adapted string, covering several rows
 * applying to one text, a longer phrase winning over a shorter term it contains, whole-word
 * matching and texts that must come back as they were.
 */
#include "app/kit/platform_terms.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace morvantide::app {
namespace {

// Order is part of what is pinned. Rows that contain a shorter term come ahead of it, as "Reading
// ~/.Trash…" and the "Browses your own Trash" sentence come ahead of the bare "~/.Trash".
// Capitalised and lower-case forms of a phrase are separate rows, so each casing has its own
// replacement.
TEST(PlatformTerms, TheTableHoldsTheseReplacements) {
  const std::vector<std::pair<std::string_view, std::string_view>> expected{
      {"Updates are delivered via Sparkle from the official Morvantide feed. The app must be notarized and signed.",
       "Morvantide tells you when a new version is available; your package manager installs it."},
      {"Morvantide is the Safe, Undo-able Mac Cleaner. Aggressive system tweaks are how cleaner apps break other "
       "software or trigger kernel panics on modern macOS \u2014 Morvantide never does that. It never touches System "
       "Integrity Protection\u2013protected paths, and every cleaning action moves files to the Trash instead of "
       "deleting them outright, so a wrong guess costs you nothing.",
       "Morvantide is the Safe, Undo-able Linux Cleaner. Aggressive system tweaks are how cleaner apps break other "
       "software or leave a system that no longer starts \u2014 Morvantide never does that. It never touches system "
       "paths that only the administrator may change, and every cleaning action moves files to the Trash instead of "
       "deleting them outright, so a wrong guess costs you nothing."},
      {"unified Smart Scan, browser/mail/downloads cleanup, Space Map treemap, menu bar quick clean, and Sparkle "
       "auto-updates.",
       "unified Smart Scan, browser/downloads cleanup, Space Map treemap, tray quick clean, and update checks."},
      {"One scan across junk, browser caches, Mail attachments, old Downloads, malware heuristics, and large files.",
       "One scan across junk, browser caches, old Downloads, malware heuristics, and large files."},
      {"Mail, Downloads, and browser data are not included", "Downloads and browser data are not included"},
      {"Read from this Mac's battery controller via ioreg \u2014 real values, not estimates.",
       "Read from this computer's battery through the kernel's power-supply interface \u2014 real values, not "
       "estimates."},
      {"Read from diskutil \u2014 real SMART status for your startup disk.",
       "Read from UDisks and the kernel \u2014 real SMART status for the disk that holds /."},
      {"Encrypts your entire startup disk", "Encrypts the entire disk that holds /"},
      {"Live status read directly from macOS \u2014 not cached or estimated.",
       "Live status read directly from Linux \u2014 not cached or estimated."},
      {"Both read real status from macOS, not estimates.", "Both read real status from Linux, not estimates."},
      {"Only allows apps from identified developers", "Not available on Linux"},
      {"FileVault is off. Turn it on in System Settings \u2192 Privacy & Security \u2192 FileVault to encrypt your "
       "disk.",
       "Disk encryption is off: the disk that holds / is not encrypted. On Linux, encryption is chosen when the system "
       "is installed."},
      {"Check the Security tab for live Gatekeeper/FileVault/Firewall status",
       "Check the Security tab for live disk encryption and firewall status"},
      {"Chip", "Processor"},
      {"Tap Scan Everything", "Click Scan Everything"},
      {"macOS protects exactly which apps see this data and doesn't expose it to other apps \u2014 including this "
       "one. These buttons jump straight to the right System Settings pane so you can review and revoke access "
       "yourself.",
       "Your desktop decides which sandboxed apps see this data and doesn't expose it to other apps \u2014 including "
       "this one. Where your desktop has a settings page for it, a button jumps straight there so you can review and "
       "revoke access yourself."},
      {"Lists apps in /Applications", "Lists the applications of your desktop's menus"},
      {"Reading /Applications\u2026", "Reading the applications\u2026"},
      {"Intel only \u2014 runs via Rosetta", "Intel only \u2014 needs an emulator on this computer"},
      {"Lists this account's own LaunchAgents (~/Library/LaunchAgents). System-wide LaunchDaemons aren't shown "
       "\u2014 those require admin rights and affect every user. Disabling renames the file with a .disabled suffix, "
       "reversible at any time; Remove moves it to the Trash.",
       "Lists what starts when you log in: your autostart entries (~/.config/autostart), the system's, and your "
       "systemd user services and timers. System services aren't shown \u2014 those require admin rights and affect "
       "every user. Switching off a system entry writes an override in ~/.config/autostart, reversible at any time; "
       "Remove moves your own entry to the Trash."},
      {"Reading ~/Library/LaunchAgents\u2026", "Reading the startup items\u2026"},
      {"No per-user LaunchAgents found.", "No startup items found."},
      {"Checks every LaunchAgent and LaunchDaemon (per-user and system-wide) for unsigned or still-quarantined "
       "executables \u2014 a real, lightweight persistence check, not a full antivirus engine.",
       "Checks every autostart entry and systemd service (per-user and system-wide) for programs downloaded from the "
       "internet \u2014 a real, lightweight persistence check, not a full antivirus engine."},
      {"No unsigned or quarantined launch items found.", "No launch items run a program downloaded from the internet."},
      {"Morvantide can remove it from Startup Manager.", "Morvantide can switch it off or remove it in Startup Manager."},
      {"Morvantide does not modify system LaunchDaemons.",
       "Morvantide does not modify system services or autostart entries."},
      {"a 128 MB throwaway file in your temp folder for disk", "a 128 MB throwaway file in your cache folder for disk"},
      {"passwords in Keychain are not touched",
       "passwords in your desktop's keyring and in the browser's own password store are not touched"},
      {"Passwords in Keychain are not touched",
       "Passwords in your desktop's keyring and in the browser's own password store are not touched"},
      {"Homebrew, Yarn, CocoaPods, Gradle, Swift Package, Xcode Simulator, Android, VS Code, and Cursor caches.",
       "Yarn, Gradle, Cargo, Go, Composer, Android, VS Code, Cursor, ccache, clangd and JetBrains caches."},
      {"Xcode DerivedData", "Build Caches"},
      {"Your next Xcode build will be a full rebuild", "Your next build will be a full rebuild"},
      {"Xcode build artifacts and indexes for one of your projects. Safe to delete \u2014 Xcode rebuilds it on your "
       "next build, which will take longer than usual.",
       "Build artifacts and indexes that your compiler or IDE keeps for your projects. Safe to delete \u2014 they are "
       "rebuilt on your next build, which will take longer than usual."},
      {"named after that app's bundle identifier", "named after that app"},
      {"\"is it safe to delete com.apple.bird\" or \"what is DerivedData\"",
       "\"is it safe to delete ~/.npm/_cacache\" or \"what is node_modules\""},
      {"com.apple.bird is the iCloud Drive sync daemon's cache. It's safe to delete \u2014 macOS rebuilds it "
       "automatically, and your iCloud files themselves aren't affected since they live on Apple's servers and sync "
       "back down.",
       "com.apple.bird is the iCloud Drive cache of a Mac. Linux has no such folder, so nothing of it is on this "
       "computer."},
      {"Xcode's DerivedData holds build artifacts and indexes for your projects. Always safe to delete \u2014 Xcode "
       "rebuilds it on your next build, though that next build will be slower than usual.",
       "DerivedData is where Xcode builds on a Mac; Linux has none. Here ccache, clangd and your IDE keep build "
       "artifacts and indexes in ~/.cache \u2014 Deep Clean lists them, and they are rebuilt on your next build, "
       "though that next build will be slower than usual."},
      {"Menu Bar Quick Clean", "Tray Quick Clean"},
      {"Pictures, Movies, and Music", "Pictures, Videos, and Music"},
      {"Pictures, Movies, Music", "Pictures, Videos, Music"},
      {"this specific Mac", "this specific computer"},
      {"Reveal in Finder", "Show in File Manager"},
      {"Show in Finder", "Show in File Manager"},
      {"Finder", "the file manager"},
      {"System Settings", "Settings"},
      {"Mac Health Score", "Health Score"},
      {"Modern macOS protects itself with System Integrity Protection and a read-only system volume \u2014 and so "
       "does Morvantide.",
       "Linux keeps its system files out of a user's reach \u2014 and Morvantide stays out of them too."},
      {"never System or other accounts", "never system folders or other accounts"},
      {"Mac Cleaner", "Linux Cleaner"},
      {"this Mac", "this computer"},
      {"This Mac", "This computer"},
      {"your Mac", "your computer"},
      {"Your Mac", "Your computer"},
      {"FileVault", "Disk encryption"},
      {"Gatekeeper", "App verification"},
      {"the Dock", "the tray"},
      {"the menu bar", "the tray"},
      {"a real LaunchAgent in ~/Library/LaunchAgents", "a real systemd user timer in ~/.config/systemd/user"},
      {"Browses your own Trash (~/.Trash).",
       "Browses your own Trash (~/.local/share/Trash) and your Trash at the top of each other disk."},
      {"Reading ~/.Trash\u2026", "Reading the Trash of each disk\u2026"},
      {"~/.Trash", "~/.local/share/Trash"},
  };
  // Each element is read only through its term and replacement members, which are compared against
  // string_views.
  const auto terms = platformTerms();
  // ASSERT ends the test on a count mismatch, so the indexed loop below never reads past the end
  // of either list. A missing or extra row is reported here once, not as a run of mismatches
  // shifted by one.
  ASSERT_EQ(terms.size(), expected.size());
  // Comparing index by index means a table holding the same rows in another order still fails,
  // because the i-th term and the i-th expected term differ.
  for (std::size_t i = 0; i < terms.size(); ++i) {
    EXPECT_EQ(terms[i].term, expected[i].first);
    EXPECT_EQ(terms[i].replacement, expected[i].second);
  }
}

// Each case is a full sentence, so several rows can meet in one text. Worked example: "Empty
// ~/.Trash" has only the bare path row in it and becomes "Empty ~/.local/share/Trash", while
// "Reading ~/.Trash…" matches its own longer row and becomes "Reading the Trash of each disk…",
// not "Reading ~/.local/share/Trash…". So the longer phrase has to win over the shorter term it
// contains.
TEST(PlatformTerms, TextsNameWhatStandsForTheTermHereAndKeepEverythingElse) {
  // Cases expected back unchanged are as important as the replaced ones. The keychain-files
  // sentence stays because the table replaces only the whole "not touched" phrase about passwords.
  // The two section-name cases stay even though a term stands in them as a whole word, so word
  // boundaries alone do not decide them. The case whose words only begin with terms stays because
  // matching is by whole word, and the last of those cases has no term at all.
  const std::vector<std::pair<std::string, std::string>> cases{
      {"Reveal in Finder", "Show in File Manager"},
      {"Open it in Finder.", "Open it in the file manager."},
      {"Tap Scan Everything to find reclaimable space across your Mac.",
       "Click Scan Everything to find reclaimable space across your computer."},
      {"Read directly from this Mac's hardware and OS.", "Read directly from this computer's hardware and OS."},
      // The Security screen has no app verification here, so the answer that sends the user there does not name it.
      {"Check the Security tab for live Gatekeeper/FileVault/Firewall status, and Malware Scan for a check of your "
       "launch items. Both read real status from macOS, not estimates.",
       "Check the Security tab for live disk encryption and firewall status, and Malware Scan for a check of your "
       "launch items. Both read real status from Linux, not estimates."},
      {"Mac Health Score", "Health Score"},
      // Linux has no switch for it: the sentence says so instead of naming a page that is not there.
      {"FileVault is off. Turn it on in System Settings \u2192 Privacy & Security \u2192 FileVault to encrypt your disk.",
       "Disk encryption is off: the disk that holds / is not encrypted. On Linux, encryption is chosen when the system "
       "is installed."},
      {"Real, on-device measurements \u2014 a half-second SHA-256 hashing burst for CPU, and a 128 MB throwaway file "
       "in your temp folder for disk.",
       "Real, on-device measurements \u2014 a half-second SHA-256 hashing burst for CPU, and a 128 MB throwaway file "
       "in your cache folder for disk."},
      {"Off by default since a serial number can identify this specific Mac.",
       "Off by default since a serial number can identify this specific computer."},
      {"Gatekeeper", "App verification"},
      {"The Safe, Undo-able Mac Cleaner \u2014 every clean goes to the Trash, never straight to deletion",
       "The Safe, Undo-able Linux Cleaner \u2014 every clean goes to the Trash, never straight to deletion"},
      {"Modern macOS protects itself with System Integrity Protection and a read-only system volume \u2014 and so "
       "does Morvantide. It only ever touches your own home folder, never System or other accounts, and nothing is "
       "ever permanently deleted. All metrics shown are measured directly from this Mac's hardware.",
       "Linux keeps its system files out of a user's reach \u2014 and Morvantide stays out of them too. It only ever "
       "touches your own home folder, never system folders or other accounts, and nothing is ever permanently "
       "deleted. All metrics shown are measured directly from this computer's hardware."},
      {"Sites may load slower on first visit and you may need to sign in again \u2014 passwords in Keychain are not "
       "touched.",
       "Sites may load slower on first visit and you may need to sign in again \u2014 passwords in your desktop's "
       "keyring and in the browser's own password store are not touched."},
      // What the knowledge base says of the keychain files themselves names them as they are.
      {"Keychain files store saved passwords and credentials.", "Keychain files store saved passwords and credentials."},
      // File Recovery lists the Trash of every disk, and says so.
      {"Browses your own Trash (~/.Trash). This can restore anything still sitting in the Trash",
       "Browses your own Trash (~/.local/share/Trash) and your Trash at the top of each other disk. This can restore "
       "anything still sitting in the Trash"},
      {"Reading ~/.Trash\u2026", "Reading the Trash of each disk\u2026"},
      {"Empty ~/.Trash", "Empty ~/.local/share/Trash"},
      // Our own section names merely contain the word.
      {"%lld files \u00b7 review in Large File Finder", "%lld files \u00b7 review in Large File Finder"},
      {"Duplicate Finder", "Duplicate Finder"},
      // Only whole words: a name that starts with a term is not that term.
      {"Finders keepers, Macintosh", "Finders keepers, Macintosh"},
      {"Nothing to change \u2014 really\u2026", "Nothing to change \u2014 really\u2026"},
      // The Linux layout's places, and the source label that history rows keep as it was stored.
      {"Your next Xcode build will be a full rebuild instead of incremental \u2014 expect it to take noticeably "
       "longer.",
       "Your next build will be a full rebuild instead of incremental \u2014 expect it to take noticeably longer."},
      {"A per-app cache folder, named after that app's bundle identifier. Apps use caches",
       "A per-app cache folder, named after that app. Apps use caches"},
      {"Menu Bar Quick Clean", "Tray Quick Clean"},
      {"Files 100 MB or larger inside Desktop, Documents, Downloads, Pictures, Movies, and Music.",
       "Files 100 MB or larger inside Desktop, Documents, Downloads, Pictures, Videos, and Music."},
      {"Installs a real LaunchAgent in ~/Library/LaunchAgents that opens Morvantide on the schedule below.",
       "Installs a real systemd user timer in ~/.config/systemd/user that opens Morvantide on the schedule below."},
  };
  // The text streamed after EXPECT_EQ labels a failure with its input, since the expected and
  // actual strings alone may not show which case failed.
  for (const auto& [text, adapted] : cases) EXPECT_EQ(adaptToPlatform(text), adapted) << text;
}

}  // namespace
}  // namespace morvantide::app
