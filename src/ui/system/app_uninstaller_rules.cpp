/*
 * Pure rules behind the App Uninstaller's rows, with no widgets: they turn inventory entries into
 * badge texts and colours, the filtered and ordered list, the size text and the record of an
 * uninstall target. The view calls them each time it builds its rows, and none keeps state between
 * calls.
 */
#include "ui/system/app_uninstaller_rules.h"

#include <algorithm>
#include <chrono>

#include "core/byte_count_format.h"

namespace morvantide::ui {
namespace {

using AppArchitecture = services::AppInventory::AppArchitecture;

// std::tm counts years from 1900 and months from 0, hence the offsets; the time of day is dropped,
// so 00:30 and 23:00 of one date are the same day.
std::chrono::sys_days calendarDate(const std::tm& local) {
  return std::chrono::sys_days(std::chrono::year(local.tm_year + 1900) /
                               std::chrono::month(static_cast<unsigned>(local.tm_mon + 1)) /
                               std::chrono::day(static_cast<unsigned>(local.tm_mday)));
}

}  // namespace

int calendarDaysBetween(const std::tm& from, const std::tm& to) {
  // Subtracting two sys_days gives whole days: 23:00 on the 14th to 01:00 on the 15th counts 1,
  // and the reverse order counts -1.
  return static_cast<int>((calendarDate(to) - calendarDate(from)).count());
}

LastOpenedInfo lastOpenedInfo(const std::optional<platform::SystemTime>& lastOpened, platform::SystemTime now,
                              const platform::Environment& env) {
  if (!lastOpened) return {QStringLiteral("Never opened (tracked)"), engine::PaletteColor::garnet};
  // Counted on the calendar, not in spans of 86,400 seconds: a day with a clock change is a day.
  const int days = calendarDaysBetween(env.toLocalTime(*lastOpened), env.toLocalTime(now));
  // A date in the future gives a negative count and lands here too.
  if (days <= 29) return {QStringLiteral("Used recently"), engine::PaletteColor::emerald};
  // Integer division: 200 days reads "Not opened in 6 months". 179 days falls to the amber line as
  // "Last opened 5 mo ago", and 45 days as "1 mo".
  if (days >= 180) return {QStringLiteral("Not opened in %1 months").arg(days / 30), engine::PaletteColor::garnet};
  return {QStringLiteral("Last opened %1 mo ago").arg(days / 30), engine::PaletteColor::amber};
}

int intelAppCount(const std::vector<InstalledApp>& apps) {
  return static_cast<int>(std::count_if(apps.begin(), apps.end(), [](const InstalledApp& app) {
    return app.architecture == AppArchitecture::intel;
  }));
}

std::vector<InstalledApp> sortedApps(const std::vector<InstalledApp>& apps, bool sortByLeastRecentlyUsed,
                                     bool showIntelOnly, const NameOrder& names) {
  std::vector<InstalledApp> shown;
  for (const auto& app : apps) {
    if (!showIntelOnly || app.architecture == AppArchitecture::intel) shown.push_back(app);
  }
  if (!sortByLeastRecentlyUsed) return shown;
  std::stable_sort(shown.begin(), shown.end(), [&names](const InstalledApp& a, const InstalledApp& b) {
    // Oldest date first. When only one of the two has a date, the one without it sorts first, so
    // never-opened apps lead. Between two such apps, the names decide.
    if (a.lastOpenedDate && b.lastOpenedDate) return *a.lastOpenedDate < *b.lastOpenedDate;
    if (a.lastOpenedDate || b.lastOpenedDate) return !a.lastOpenedDate;
    return names(a.name(), b.name());
  });
  return shown;
}

bool showsArchitectureBadge(const InstalledApp& app, bool appleSiliconHost) {
  return appleSiliconHost && app.architecture == AppArchitecture::intel;
}

std::optional<Badge> kindBadge(const InstalledApp& app) {
  using Kind = services::AppInventory::AppKind;
  switch (app.kind) {
    case Kind::bundle: return std::nullopt;
    case Kind::package: return Badge{QStringLiteral("Package"), engine::PaletteColor::sapphire};
    case Kind::flatpak: return Badge{QStringLiteral("Flatpak"), engine::PaletteColor::amethyst};
    case Kind::appImage: return Badge{QStringLiteral("AppImage"), engine::PaletteColor::emerald};
    case Kind::own: return Badge{QStringLiteral("Your own"), engine::PaletteColor::emerald};
    case Kind::system: return Badge{QStringLiteral("Installed for all users"), engine::PaletteColor::slate};
  }
  // Reached only for a kind value the switch does not list.
  return std::nullopt;
}

QString sizeText(const InstalledApp& app) {
  return app.sizeBytes ? QString::fromStdString(formatByteCount(*app.sizeBytes)) : QStringLiteral("\u2014");
}

RecordedTarget recordedTarget(const InstalledApp& app, const std::vector<LeftoverTrace>& traces, std::size_t target) {
  // traces.at throws std::out_of_range for a target past the last trace, for example target 3 with
  // two traces.
  if (target == 0) return {app.name(), app.sizeBytes.value_or(0)};
  const auto& trace = traces.at(target - 1);
  return {trace.label, trace.sizeBytes};
}

}  // namespace morvantide::ui
