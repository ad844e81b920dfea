/*
 * Tests that the Trash digest checker runs at most once every 7 days, posts one notification when
 * old dated Trash entries total at least 500,000,000 bytes, and stores the time of each check it
 * runs. The fixture builds a freedesktop Trash under a temporary home, fixes the fake clock at
 * kNow and gives the checker a recording notifier. Rows seed the stored last-check date and the
 * Trash entries, then compare the stored date and the posted notification with what the row
 * expects. Checkers share nothing but the defaults store, so the weekly gate lives only in that
 * stored date.
 */
#include "engine/cleaning/trash_digest_checker.h"

#include <gtest/gtest.h>

#include <ctime>
#include <optional>

#include "platform/defaults_keys.h"
#include "platform/testing/fake_environment.h"
#include "platform/testing/recording_notifier.h"
#include "support/temp_dir.h"

namespace morvantide::engine {
namespace {

using namespace std::chrono_literals;
using platform::SystemTime;
namespace keys = platform::defaults_keys;

// Every age in the rows is measured back from this instant, and the fake clock is set to it, so
// entry dates and stored dates line up with the checker's now.
const SystemTime kNow = SystemTime(1'780'000'000s);
// Each expected body is the size and item count followed by this tail, for example "500 MB across
// 3 items" for 500,000,000 bytes in three entries.
constexpr std::string_view kDigestEnding = " has been sitting in the Trash for 30+ days. Ready to reclaim that space?";

// A fixture home with a freedesktop Trash, a settable clock and a recording notifier.
class TrashDigestFixture {
 public:
  // The clock is set before any entry is trashed or any check runs, so every date the fixture
  // writes is relative to kNow.
  TrashDigestFixture() { environment.setNow(kNow); }

  // An entry of `size` bytes (sparse: nothing is written) trashed `age` before now; with no age,
  // the entry has no description and so no date.
  void trash(const std::string& name, std::int64_t size, std::optional<std::chrono::seconds> age) {
    const auto trash = environment.dataHome() / "Trash";
    morvantide::testing::writeFile(trash / "files" / name, "");
    std::filesystem::resize_file(trash / "files" / name, static_cast<std::uintmax_t>(size));
    // With no age, no .trashinfo is written at all, so the checker finds no deletion date for the
    // entry and must leave it out.
    if (!age) return;
    // The date is written as local wall-clock time with no zone, to seconds, so an age of 40 days
    // gives the local time 40 days before kNow.
    const std::time_t when = std::chrono::system_clock::to_time_t(kNow - *age);
    std::tm local{};
    ::localtime_r(&when, &local);
    char date[32];
    std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &local);
    // The info file sits in info/ under the entry's name plus ".trashinfo", beside the data in
    // files/.
    morvantide::testing::writeFile(trash / "info" / (name + ".trashinfo"),
                                   "[Trash Info]\nPath=/home/ann/" + name + "\nDeletionDate=" + date + "\n");
  }

  // Each call builds a new checker, so only the defaults store carries state between calls;
  // posted() returns everything the shared notifier has recorded so far, not just this call's
  // posts.
  std::vector<platform::Notification> check() {
    TrashDigestChecker checker(defaults, environment, platform::systemFileSystem(), notifier);
    checker.checkAndNotifyIfNeeded();
    return notifier.posted();
  }

  // Member order matters: environment is rooted at home's path and defaults lives in environment's
  // config home, so each fixture starts with an empty store.
  morvantide::testing::TempDir home;
  platform::testing::FakeEnvironment environment{home.path()};
  platform::DefaultsStore defaults{platform::systemFileSystem(), platform::defaultsFileIn(environment.configHome())};
  platform::testing::RecordingNotifier notifier;
};

// One row: the age of the stored last check (none: never checked; negative: in the future), the
// Trash's entries, and whether the check runs and what it posts.
struct DigestCase {
  const char* name;
  // The stored date is kNow minus this, so -1h stores a date one hour after now.
  std::optional<std::chrono::seconds> lastCheckAge;
  std::vector<std::pair<std::int64_t, std::optional<std::chrono::seconds>>> entries;  // size, age
  // True when the check should pass the gate, so the stored date must become kNow.
  bool checks;
  // With no body the row expects nothing to be posted.
  std::optional<std::string> body;
};

constexpr auto kDay = std::chrono::seconds(86'400);

TEST(TrashDigestChecker, ChecksWeeklyAndPostsWhenOldItemsReach500MillionBytes) {
  // The first row shows the limit counts inclusively: 200,000,000 + 200,000,000 + 100,000,000 is
  // exactly 500,000,000. In the "recent and undated" row only the 31-day entry counts, and
  // 499,999,999 bytes is one byte short. A gap of 7 days less an hour keeps the gate shut; exactly
  // 7 days opens it.
  const DigestCase cases[] = {
      {"never checked, old items of exactly 500,000,000 bytes in 3",
       std::nullopt,
       {{200'000'000, 40 * kDay}, {200'000'000, 31 * kDay}, {100'000'000, 365 * kDay}},
       true,
       "500 MB across 3 items" + std::string(kDigestEnding)},
      {"never checked, 499,999,999 bytes", std::nullopt, {{499'999'999, 40 * kDay}}, true, std::nullopt},
      {"checked 6 days 23 hours ago", 7 * kDay - 1h, {{900'000'000, 40 * kDay}}, false, std::nullopt},
      {"checked exactly 7 days ago", 7 * kDay, {{900'000'000, 40 * kDay}}, true,
       "900 MB across 1 item" + std::string(kDigestEnding)},
      {"checked in the future", -1h, {{900'000'000, 40 * kDay}}, false, std::nullopt},
      {"recent and undated entries never count",
       std::nullopt,
       {{499'999'999, 31 * kDay}, {2'000'000'000, 29 * kDay}, {2'000'000'000, std::nullopt}},
       true,
       std::nullopt},
      {"no Trash at all", std::nullopt, {}, true, std::nullopt},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    // A fresh fixture per row gives each row its own temporary home, Trash and defaults file.
    TrashDigestFixture fixture;
    std::optional<SystemTime> stored;
    if (row.lastCheckAge) stored = kNow - *row.lastCheckAge;
    if (stored) {
      // A row that could not store its date would test nothing, so it stops here.
      ASSERT_TRUE(fixture.defaults.set(keys::trashDigestLastCheckDate, *stored));
    }
    int number = 0;
    // Entries are named entry-1, entry-2 and so on, in row order.
    for (const auto& [size, age] : row.entries) fixture.trash("entry-" + std::to_string(++number), size, age);

    const auto posted = fixture.check();

    // The week counts from every check that passed the gate, whether or not it posted.
    EXPECT_EQ(fixture.defaults.dateValue(keys::trashDigestLastCheckDate), row.checks ? kNow : stored);
    // With no body the row expects no post, and the notification fields are not checked.
    if (!row.body) {
      EXPECT_TRUE(posted.empty());
      continue;
    }
    ASSERT_EQ(posted.size(), 1u);
    // The notification's id and title are the same in every posting row; only the body varies.
    EXPECT_EQ(posted[0], (platform::Notification{"trash-aging-digest", "Your Trash is piling up", *row.body, true}));
  }
}

// A string under the date key is not read as a date, so the checker runs as if never checked. The
// 600,000,000-byte entry 60 days old is then posted, and the string is overwritten with kNow.
TEST(TrashDigestChecker, AValueOfAnotherTypeCountsAsNeverCheckedAndIsReplacedByADate) {
  TrashDigestFixture fixture;
  ASSERT_TRUE(fixture.defaults.set(keys::trashDigestLastCheckDate, std::string("yesterday")));
  fixture.trash("old.iso", 600'000'000, 60 * kDay);
  EXPECT_EQ(fixture.check().size(), 1u);
  EXPECT_EQ(fixture.defaults.dateValue(keys::trashDigestLastCheckDate), kNow);

  // A second start within the week posts nothing more.
  fixture.environment.advance(6 * kDay);
  // Six days is short of the week, so the gate stays shut; the count is still 1 because the
  // notifier keeps the first check's post.
  EXPECT_EQ(fixture.check().size(), 1u);
}

// Asking for permission makes one request to the notifier and leaves the last-check date unset, so
// a request does not start the week.
TEST(TrashDigestChecker, AskingForPermissionPostsNothing) {
  TrashDigestFixture fixture;
  TrashDigestChecker checker(fixture.defaults, fixture.environment, platform::systemFileSystem(), fixture.notifier);
  checker.requestAuthorizationIfNeeded();
  EXPECT_EQ(fixture.notifier.authorizationRequests(), 1);
  EXPECT_TRUE(fixture.notifier.posted().empty());
  EXPECT_FALSE(fixture.defaults.dateValue(keys::trashDigestLastCheckDate));
}

}  // namespace
}  // namespace morvantide::engine
