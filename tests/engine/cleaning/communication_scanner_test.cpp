/*
 * Checks CommunicationScanner, which offers large files from the mail folder and old large files
 * at the top level of the Downloads folder of the environment's home. Files are measured by
 * logical length, so the tests plant sparse files of any size. Hidden entries, links and files
 * with a second hard link are never offered. Results come back largest first, mail stops after
 * fifty files met in walk order, and a missing, unlistable or cancelled search gives an empty
 * list. The Linux layout finds Downloads through user-dirs.dirs, refuses a folder that is not the
 * user's own and offers no mail.
 */
#include "engine/cleaning/communication_scanner.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "platform/testing/fake_environment.h"
#include "platform/testing/faulty_file_system.h"
#include "support/linux_home.h"
#include "support/temp_dir.h"

namespace morvantide::engine {
namespace {

using morvantide::testing::makeSymlink;
using morvantide::testing::setModificationTime;
using morvantide::testing::TempDir;
using morvantide::testing::writeFile;
using morvantide::testing::writeFileOfSize;
using platform::testing::FakeEnvironment;
using platform::testing::FaultyFileSystem;
using platform::testing::FsOperation;
using namespace std::chrono_literals;

class CommunicationScannerTest : public ::testing::Test {
 protected:
  TempDir dir;
  std::filesystem::path home = dir / "home";
  std::filesystem::path mail = home / "Library/Mail";
  std::filesystem::path downloads = home / "Downloads";
  FakeEnvironment env{home};
  // Forwards to the real files, except for the operations a test makes fail.
  FaultyFileSystem fs;
  CommunicationScanner scanner{fs, env};

  // A file of `size` bytes that takes no room on disk: the scanner goes by the logical length.
  static void sparseFile(const std::filesystem::path& path, std::int64_t size,
                         std::optional<platform::SystemTime> modified = std::nullopt) {
    writeFile(path, "");
    // Extending an empty file leaves a hole, so even a five-gigabyte file takes no disk space.
    std::filesystem::resize_file(path, static_cast<std::uintmax_t>(size));
    // Set after resizing, because the resize itself updates the modification time.
    if (modified) setModificationTime(path, *modified);
  }

  static std::vector<std::pair<std::string, std::int64_t>> found(const std::vector<CleanableItem>& items,
                                                                 const std::filesystem::path& root,
                                                                 CleanCategory category) {
    // Keeps the scanner's order, so the comparisons check the sorting too.
    std::vector<std::pair<std::string, std::int64_t>> out;
    for (const auto& item : items) {
      EXPECT_EQ(item.category, category);
      EXPECT_TRUE(item.isSelected);
      out.emplace_back(item.url.lexically_relative(root).string(), item.sizeBytes);
    }
    return out;
  }
};

TEST_F(CommunicationScannerTest, MailTakesLargeRegularFilesInsideItsFoldersOnly) {
  // Exactly 5,000,000 bytes is taken and one byte less is not, so the default limit is inclusive.
  sparseFile(mail / "V10/INBOX.mbox/Attachments/1/2/exact.pdf", 5'000'000);
  sparseFile(mail / "V10/INBOX.mbox/Attachments/3/one-less.pdf", 4'999'999);
  sparseFile(mail / "V10/Sent.mbox/data.bin", 6'000'000);
  // A folder named Downloads inside the mail folder is searched like any other folder.
  sparseFile(mail / "Downloads/movie.mov", 7'000'000);
  // Hidden files, and anything inside a hidden folder, are skipped.
  sparseFile(mail / "V10/.hidden.pdf", 9'000'000);
  sparseFile(mail / "V10/.Spotlight/inside.pdf", 9'000'000);
  sparseFile(mail / ".Trashes/inside.pdf", 9'000'000);
  // A file directly in the mail folder's root is not offered; only files inside its subfolders
  // are.
  sparseFile(mail / "loose-in-mail-root.eml", 9'000'000);
  // Moving a file that has another name gives nothing back.
  sparseFile(mail / "V10/INBOX.mbox/Attachments/4/saved.pdf", 9'000'000);
  std::filesystem::create_directories(dir / "Documents");
  // The hard link gives the attachment a second name, so it is left out.
  std::filesystem::create_hard_link(mail / "V10/INBOX.mbox/Attachments/4/saved.pdf", dir / "Documents/saved.pdf");
  // Links are never followed, neither to a file nor to a folder.
  sparseFile(dir / "elsewhere/huge.iso", 9'000'000);
  makeSymlink(dir / "elsewhere/huge.iso", mail / "V10/link.iso");
  makeSymlink(dir / "elsewhere", mail / "V10/linked-folder");
  // A link standing in for a whole top-level mail folder is not entered either.
  makeSymlink(dir / "elsewhere", mail / "V11");

  const auto items = scanner.mailAttachments();
  // Largest first: 7,000,000, then 6,000,000, then 5,000,000.
  EXPECT_EQ(found(items, mail, CleanCategory::mailAttachments),
            (std::vector<std::pair<std::string, std::int64_t>>{{"Downloads/movie.mov", 7'000'000},
                                                               {"V10/Sent.mbox/data.bin", 6'000'000},
                                                               {"V10/INBOX.mbox/Attachments/1/2/exact.pdf", 5'000'000}}));
}

TEST_F(CommunicationScannerTest, MailStopsAtTheFirstFiftyMetInWalkOrder) {
  // 60 files over two folders; the larger ones come last in walk order and mostly miss out.
  for (int i = 0; i < 30; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "f%02d", i);
    writeFileOfSize(mail / "A" / name, 10 + i);
    // Folder A holds sizes 10 to 39 and folder B sizes 100 to 129.
    writeFileOfSize(mail / "B" / name, 100 + i);
  }
  // A size limit of 1 takes every file, which leaves the count of fifty as the only bound.
  const auto items = scanner.mailAttachments(1);
  std::vector<std::pair<std::string, std::int64_t>> expected;
  // The walk met all thirty files of A and B's f00 to f19 before the count ran out; listed largest
  // first, B's twenty come before A's thirty, each counting down.
  for (int i = 19; i >= 0; --i) expected.emplace_back("B/" + std::string(i < 10 ? "f0" : "f") + std::to_string(i), 100 + i);
  for (int i = 29; i >= 0; --i) expected.emplace_back("A/" + std::string(i < 10 ? "f0" : "f") + std::to_string(i), 10 + i);
  EXPECT_EQ(found(items, mail, CleanCategory::mailAttachments), expected);
}

TEST_F(CommunicationScannerTest, DownloadsTakesOldLargeFilesAtTheTopOnly) {
  // Files must be modified strictly before this moment, 90 days before now.
  const auto cutoff = env.now() - 90 * 24h;
  sparseFile(downloads / "exact-size.zip", 10'000'000, cutoff - 1s);
  sparseFile(downloads / "one-byte-less.zip", 9'999'999, cutoff - 1s);
  // Modified exactly at the cutoff, so not old enough.
  sparseFile(downloads / "at-the-cutoff.dmg", 20'000'000, cutoff);
  sparseFile(downloads / "installer.dmg", 30'000'000, cutoff - 400 * 24h);
  sparseFile(downloads / "recent.mov", 30'000'000, env.now() - 1h);
  sparseFile(downloads / ".hidden.iso", 30'000'000, cutoff - 1s);
  // Old and huge, but inside a subfolder, and only the top level counts.
  sparseFile(downloads / "Old Project/inside.bin", 5'000'000'000, cutoff - 1s);
  setModificationTime(downloads / "Old Project", cutoff - 1s);
  sparseFile(dir / "elsewhere/target.iso", 30'000'000, cutoff - 1s);
  makeSymlink(dir / "elsewhere/target.iso", downloads / "link.iso");
  // The link is old and points at a large file, yet links are not offered.
  setModificationTime(downloads / "link.iso", cutoff - 1s);
  sparseFile(downloads / "kept-in-documents.iso", 30'000'000, cutoff - 1s);
  std::filesystem::create_directories(dir / "Documents");
  // A second name in Documents keeps this file out.
  std::filesystem::create_hard_link(downloads / "kept-in-documents.iso", dir / "Documents/kept.iso");

  const auto items = scanner.downloadsClutter();
  EXPECT_EQ(found(items, downloads, CleanCategory::downloadsClutter),
            (std::vector<std::pair<std::string, std::int64_t>>{{"installer.dmg", 30'000'000},
                                                               {"exact-size.zip", 10'000'000}}));
  // With no age limit, anything large enough modified before now qualifies.
  EXPECT_EQ(scanner.downloadsClutter(10'000'000, 0).size(), 4u);
}

TEST_F(CommunicationScannerTest, MissingUnreadableOrCancelledGivesNothing) {
  // Neither folder exists yet.
  EXPECT_TRUE(scanner.mailAttachments(1).empty());
  EXPECT_TRUE(scanner.downloadsClutter(1, 0).empty());

  writeFileOfSize(mail / "V10/a.emlx", 10);
  sparseFile(downloads / "old.zip", 10, env.now() - 1000 * 24h);
  std::stop_source cancelled;
  cancelled.request_stop();
  // A token that is already stopped yields nothing, even though matching files exist.
  EXPECT_TRUE(scanner.mailAttachments(1, cancelled.get_token()).empty());
  EXPECT_TRUE(scanner.downloadsClutter(1, 0, cancelled.get_token()).empty());

  // A failed listing of either top folder gives an empty result rather than an error.
  fs.fail(FsOperation::list, mail);
  fs.fail(FsOperation::list, downloads);
  EXPECT_TRUE(scanner.mailAttachments(1).empty());
  EXPECT_TRUE(scanner.downloadsClutter(1, 0).empty());

  // The scanner searches the home of the environment it was given.
  const FakeEnvironment otherEnv(dir / "other-home");
  CommunicationScanner other(fs, otherEnv);
  writeFileOfSize(dir / "other-home/Library/Mail/V10/b.emlx", 10);
  // Only the other environment's home is searched, and the file found there is offered.
  EXPECT_EQ(other.mailAttachments(1).size(), 1u);
}

TEST_F(CommunicationScannerTest, OnLinuxTheDownloadsAreWhereUserDirsPutsThemAndMailHasNoFiles) {
  const morvantide::testing::LinuxHome linuxHome(home);
  // linuxLayout makes the scanner take Downloads from user-dirs.dirs, which LinuxHome sets to a
  // localised folder.
  CommunicationScanner onLinux(fs, env, linuxLayout());
  const auto old = env.now() - 100 * 24h;
  sparseFile(linuxHome.downloads / "installer.run", 20'000'000, old);
  sparseFile(downloads / "english-name.iso", 20'000'000, old);
  sparseFile(mail / "V10/INBOX.mbox/Attachments/1/report.pdf", 9'000'000);
  sparseFile(home / ".thunderbird/abc.default/Mail/Local Folders/Inbox", 9'000'000);
  // Only the file in the localised folder is offered; the English-named Downloads is ignored.
  EXPECT_EQ(found(onLinux.downloadsClutter(), home, CleanCategory::downloadsClutter),
            (std::vector<std::pair<std::string, std::int64_t>>{{"T\u00e9l\u00e9chargements/installer.run", 20'000'000}}));
  // The Linux layout offers no mail, neither from the mail folder nor from a Thunderbird profile.
  EXPECT_TRUE(onLinux.mailAttachments().empty());

  // A Downloads folder switched off is home itself: home's own files are no downloads.
  writeFile(linuxHome.config / "user-dirs.dirs", "XDG_DOWNLOAD_DIR=\"$HOME/\"\n");
  sparseFile(home / "thesis-backup.tar", 20'000'000, old);
  // The large old file at home's top level is not offered.
  EXPECT_TRUE(onLinux.downloadsClutter().empty());
}

// A Downloads folder that user-dirs.dirs sets to keys, settings, the data folder or another
// user's folder is no Downloads: nothing of it is offered.
TEST_F(CommunicationScannerTest, OnLinuxADownloadsFolderThatIsNotTheUsersOwnOffersNothing) {
  const morvantide::testing::LinuxHome linuxHome(home);
  CommunicationScanner onLinux(fs, env, linuxLayout());
  const auto old = env.now() - 100 * 24h;
  sparseFile(home / ".ssh/big-key-backup.tar", 20'000'000, old);
  sparseFile(linuxHome.config / "big-settings.db", 20'000'000, old);
  sparseFile(linuxHome.data / "evolution-backup.tar", 20'000'000, old);
  sparseFile(dir / "alice/Downloads/alice.iso", 20'000'000, old);
  makeSymlink(dir / "alice/Downloads", home / "Shared");
  // Each value points Downloads at the SSH folder, the config folder, the data folder, or another
  // user's Downloads, reached through .. or through a link.
  for (const auto* value : {"$HOME/.ssh", "$HOME/.config", "$HOME/.local/share", "$HOME/../alice/Downloads",
                            "$HOME/Shared"}) {
    SCOPED_TRACE(value);
    // Each pass rewrites the settings file, so only one value applies at a time.
    writeFile(linuxHome.config / "user-dirs.dirs", "XDG_DOWNLOAD_DIR=\"" + std::string(value) + "\"\n");
    EXPECT_TRUE(onLinux.downloadsClutter().empty());
  }
}

}  // namespace
}  // namespace morvantide::engine
