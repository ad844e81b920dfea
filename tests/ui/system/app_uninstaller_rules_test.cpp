/*
 * Checks the pure rules behind the uninstaller screen, with no widgets or files involved. The
 * rules covered are: how a last-opened time becomes a badge text and tint by counting local
 * calendar days, how that day count crosses month and year ends, how apps are ordered and filtered
 * by architecture, and how an uninstall's history entry names each of its targets. Small helpers
 * build InstalledApp values and local instants directly. Each test compares what the rule
 * functions return against literal expectations. Failures print through the PrintTo overload
 * below.
 */
#include "ui/system/app_uninstaller_rules.h"

#include <gtest/gtest.h>

#include <ctime>
#include <ostream>
#include <string>
#include <vector>

#include "platform/testing/fake_environment.h"

namespace morvantide::ui {

// Declared in the ui namespace, next to LastOpenedInfo, so that googletest finds it by
// argument-dependent lookup. A failing comparison then prints the quoted text and the tint's
// numeric value instead of raw bytes.
void PrintTo(const LastOpenedInfo& info, std::ostream* out) {
  *out << '"' << info.text.toStdString() << "\" in colour " << static_cast<int>(info.tint);
}

namespace {

namespace fs = std::filesystem;
using AppArchitecture = services::AppInventory::AppArchitecture;
using engine::PaletteColor;

// Name order shared by every sortedApps call below; the expected lists assume it compares names
// ignoring case.
const NameOrder kOrder("en_US.UTF-8");

// A local time of the test's zone (Europe/Berlin: summer time from 29 March 2026, 02:00, to 25
// October 2026, 03:00).
platform::SystemTime local(int year, int month, int day, int hour, int minute = 0) {
  // Zero-initialised so the fields not set here (seconds, weekday, year day) carry no leftover
  // values into mktime.
  std::tm time{};
  time.tm_year = year - 1900;
  time.tm_mon = month - 1;
  time.tm_mday = day;
  time.tm_hour = hour;
  time.tm_min = minute;
  // A value of -1 lets mktime decide whether summer time applies at that wall-clock hour. The
  // clock-change cases then land on the intended instant; a fixed 0 or 1 would shift half of them
  // by an hour.
  time.tm_isdst = -1;
  // mktime reads the process's own time zone, so every instant here depends on the zone the test
  // runs in.
  return std::chrono::system_clock::from_time_t(std::mktime(&time));
}

// Only the name varies by default: the path, the identifier and the 1000-byte size follow from it,
// and the architecture defaults to universal so that only the architecture test picks one.
InstalledApp app(const std::string& name, std::optional<platform::SystemTime> lastOpened = std::nullopt,
                 AppArchitecture architecture = AppArchitecture::universal) {
  return InstalledApp("/Applications/" + name + ".app", "com.example." + name, 1000, lastOpened, architecture);
}

// Projects apps to their display names so whole orders compare as one vector.
std::vector<std::string> names(const std::vector<InstalledApp>& apps) {
  std::vector<std::string> out;
  for (const auto& each : apps) out.push_back(each.name());
  return out;
}

// One row of the table: a label printed on failure, the last-opened and current instants, and the
// badge expected for them.
struct LastOpenedCase {
  const char* what;
  platform::SystemTime lastOpened;
  platform::SystemTime now;
  LastOpenedInfo expected;
};

// The thresholds run as follows. Under 30 calendar days shows "Used recently" in emerald. From 30
// to 179 days shows whole months in amber, days divided by 30 rounded down (59 gives 1, 60 gives
// 2, 179 gives 5). From 180 days it shows "Not opened in N months" in garnet (365 gives 12).
// Instants later than now count as recent.
TEST(AppUninstallerRules, LastOpenedCountsCalendarDaysOfLocalTime) {
  const platform::testing::FakeEnvironment env("/home/bob");
  const auto noon = local(2026, 6, 15, 12);
  const auto recently = LastOpenedInfo{QStringLiteral("Used recently"), PaletteColor::emerald};
  const auto monthsAgo = [](int months) {
    return LastOpenedInfo{QStringLiteral("Last opened %1 mo ago").arg(months), PaletteColor::amber};
  };
  const auto notIn = [](int months) {
    return LastOpenedInfo{QStringLiteral("Not opened in %1 months").arg(months), PaletteColor::garnet};
  };
  // The last four rows separate calendar days from elapsed seconds. The count must come from the
  // two local dates, not from the span divided by 24 hours, or these rows would fall one band off.
  const std::vector<LastOpenedCase> cases{
      {"same moment", noon, noon, recently},
      {"29 days", local(2026, 5, 17, 12), noon, recently},
      {"30 days", local(2026, 5, 16, 12), noon, monthsAgo(1)},
      {"59 days", local(2026, 4, 17, 12), noon, monthsAgo(1)},
      {"60 days", local(2026, 4, 16, 12), noon, monthsAgo(2)},
      {"179 days", local(2025, 12, 18, 12), noon, monthsAgo(5)},
      {"180 days", local(2025, 12, 17, 12), noon, notIn(6)},
      {"365 days", local(2025, 6, 15, 12), noon, notIn(12)},
      {"a date in the future", local(2026, 7, 1, 9), noon, recently},
      {"later today", local(2026, 6, 15, 23), noon, recently},
      // 23:00 on the 30th day before to 01:00 today: only 29 days and 2 hours have passed.
      {"30 calendar days, 29 days of seconds", local(2026, 5, 16, 23), local(2026, 6, 15, 1), monthsAgo(1)},
      // Across the spring clock change a 30-day span holds an hour less.
      {"30 days across the spring clock change", local(2026, 3, 1, 0, 30), local(2026, 3, 31, 0, 10), monthsAgo(1)},
      // Across the autumn one a span holds an hour more: 179 calendar days, 180 days of seconds,
      // and the other way round.
      {"179 days across the autumn clock change", local(2026, 5, 1, 0, 30), local(2026, 10, 27, 23, 50),
       monthsAgo(5)},
      {"180 days across the autumn clock change", local(2026, 5, 1, 23, 30), local(2026, 10, 28, 0, 10), notIn(6)},
  };
  // Each row runs through the same call; the row's label names the case that failed.
  for (const auto& c : cases) {
    EXPECT_EQ(lastOpenedInfo(c.lastOpened, c.now, env), c.expected) << c.what;
  }
  // No recorded opening at all reads as never opened, in the same garnet tint as the oldest band.
  EXPECT_EQ(lastOpenedInfo(std::nullopt, noon, env),
            (LastOpenedInfo{QStringLiteral("Never opened (tracked)"), PaletteColor::garnet}));
}

// calendarDaysBetween takes two broken-down local times and counts the dates between them, here
// always at 23:00. Across a year's end it counts 1 and across a leap February's end 2. With the
// later date first it gives a negative count.
TEST(AppUninstallerRules, CalendarDaysCrossMonthAndYearEnds) {
  const auto day = [](int year, int month, int dayOfMonth) {
    std::tm time{};
    time.tm_year = year - 1900;
    time.tm_mon = month - 1;
    time.tm_mday = dayOfMonth;
    time.tm_hour = 23;
    return time;
  };
  EXPECT_EQ(calendarDaysBetween(day(2025, 12, 31), day(2026, 1, 1)), 1);
  EXPECT_EQ(calendarDaysBetween(day(2024, 2, 28), day(2024, 3, 1)), 2);
  EXPECT_EQ(calendarDaysBetween(day(2026, 3, 1), day(2026, 2, 27)), -2);
}

// With the first flag set, undated apps come first in the order they arrived, then dated ones from
// oldest to newest. Dated apps with equal times keep their input order: Alpha, Delta and omega
// share one time and stay in that order after gamma.
TEST(AppUninstallerRules, LeastRecentlyUsedPutsTheUndatedFirstByNameThenTheOldest) {
  const auto older = local(2026, 1, 1, 12);
  const auto newer = local(2026, 5, 1, 12);
  // As the inventory lists them: by name, ignoring case.
  const std::vector<InstalledApp> apps{app("Alpha", newer), app("beta"),         app("Delta", newer),
                                       app("gamma", older), app("omega", newer), app("Zeta")};
  // Traced: beta and Zeta have no date, gamma is oldest, then the three equal newer ones.
  EXPECT_EQ(names(sortedApps(apps, true, false, kOrder)),
            (std::vector<std::string>{"beta", "Zeta", "gamma", "Alpha", "Delta", "omega"}));
  // Without the flag the list keeps plain name order, which here equals the input's
  // case-insensitive order.
  EXPECT_EQ(names(sortedApps(apps, false, false, kOrder)),
            (std::vector<std::string>{"Alpha", "beta", "Delta", "gamma", "omega", "Zeta"}));
  // Undated apps whose names differ only in case keep the inventory's order.
  EXPECT_EQ(names(sortedApps({app("Notes"), app("notes"), app("NOTES")}, true, false, kOrder)),
            (std::vector<std::string>{"Notes", "notes", "NOTES"}));
}

// Only AppArchitecture::intel counts as the filtered kind: Arm, Both and Plain are excluded, so
// three of six remain, and an empty list counts zero.
TEST(AppUninstallerRules, TheIntelFilterAndBadgeConcernIntelOnlyApps) {
  const auto older = local(2026, 1, 1, 12);
  const std::vector<InstalledApp> apps{
      app("Arm", std::nullopt, AppArchitecture::appleSilicon), app("Both", std::nullopt, AppArchitecture::universal),
      app("Old", std::nullopt, AppArchitecture::intel),        app("Other", older, AppArchitecture::intel),
      app("Plain", std::nullopt, AppArchitecture::unknown),    app("Tool", std::nullopt, AppArchitecture::intel)};
  // Old, Other and Tool are the intel apps; Other is dated, which matters only for the ordering
  // below.
  EXPECT_EQ(intelAppCount(apps), 3);
  EXPECT_EQ(intelAppCount({}), 0);
  // The second flag keeps only the intel apps; name order decides among them.
  EXPECT_EQ(names(sortedApps(apps, false, true, kOrder)), (std::vector<std::string>{"Old", "Other", "Tool"}));
  // Filtered first, then ordered.
  EXPECT_EQ(names(sortedApps(apps, true, true, kOrder)), (std::vector<std::string>{"Old", "Tool", "Other"}));
  // The badge needs both the machine flag and an intel app; with the flag off no app shows one.
  for (const auto& each : apps) {
    EXPECT_EQ(showsArchitectureBadge(each, true), each.architecture == AppArchitecture::intel) << each.name();
    EXPECT_FALSE(showsArchitectureBadge(each, false)) << each.name();
  }
}

// Index 0 names the app itself by its display name with the bundle's size. Index n from 1 up names
// traces[n - 1] by its label and size, so each history item lines up with one moved path.
TEST(AppUninstallerRules, TheHistoryNamesTheAppByNameAndEachTraceByItsLabel) {
  const InstalledApp editor("/Applications/Editor.app", "com.example.editor", 5000, std::nullopt,
                            AppArchitecture::universal);
  const std::vector<LeftoverTrace> traces{{"/home/bob/Library/Caches/com.example.editor", "Cache", 300},
                                          {"/home/bob/Library/Logs/com.example.editor", "Logs", 7}};
  EXPECT_EQ(recordedTarget(editor, traces, 0), (RecordedTarget{"Editor", 5000}));
  EXPECT_EQ(recordedTarget(editor, traces, 1), (RecordedTarget{"Cache", 300}));
  EXPECT_EQ(recordedTarget(editor, traces, 2), (RecordedTarget{"Logs", 7}));
}

}  // namespace
}  // namespace morvantide::ui
