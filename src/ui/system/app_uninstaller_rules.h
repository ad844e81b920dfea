#pragma once

#include <QString>

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/text_order.h"
#include "engine/common/clean_category.h"
#include "platform/environment.h"
#include "services/apps/app_inventory.h"

namespace morvantide::ui {

using InstalledApp = services::AppInventory::InstalledApp;
using LeftoverTrace = services::AppInventory::LeftoverTrace;

// What a badge of an app's row says, and its colour.
struct Badge {
  QString text;
  engine::PaletteColor tint = engine::PaletteColor::emerald;

  bool operator==(const Badge&) const = default;
};
// The last-opened badge.
using LastOpenedInfo = Badge;

// The number of days between the calendar dates of two local times: 23:00 yesterday to 01:00
// today is one day, whatever the clock did in between. Negative when `to` is the earlier date.
int calendarDaysBetween(const std::tm& from, const std::tm& to);

// How long ago an app was last opened, in whole calendar days of local time: never seen opened
// (garnet), "Used recently" up to 29 days and for a date in the future (emerald), then
// "Last opened N mo ago" (amber) and from 180 days "Not opened in N months" (garnet), N being
// the days divided by 30.
LastOpenedInfo lastOpenedInfo(const std::optional<platform::SystemTime>& lastOpened, platform::SystemTime now,
                              const platform::Environment& env);

// The apps built for Intel processors alone.
int intelAppCount(const std::vector<InstalledApp>& apps);

// What the App Uninstaller lists: with `showIntelOnly`, only the Intel-only apps; with
// `sortByLeastRecentlyUsed`, the apps never seen opened first (in the order of `names`), then the
// others from the longest unused to the latest used; otherwise the inventory's order. Apps that
// compare equal keep the inventory's order.
std::vector<InstalledApp> sortedApps(const std::vector<InstalledApp>& apps, bool sortByLeastRecentlyUsed,
                                     bool showIntelOnly, const NameOrder& names);

// Whether an app carries the "Intel only" badge: only Intel-only apps, and only on an arm64 host,
// where they would need a translator.
bool showsArchitectureBadge(const InstalledApp& app, bool appleSiliconHost);

// Who installed an app, as its row says it; none for a bundle, which says nothing of it.
std::optional<Badge> kindBadge(const InstalledApp& app);

// The app's size as a row and the sheet show it: "—" where it cannot be known.
QString sizeText(const InstalledApp& app);

// An uninstall target that moved, as the cleanup history records it.
struct RecordedTarget {
  std::string name;
  std::int64_t sizeBytes = 0;

  bool operator==(const RecordedTarget&) const = default;
};

// Target 0 is the app, by its name (its size 0 where it cannot be known); target 1 + i is
// traces[i], by its label.
RecordedTarget recordedTarget(const InstalledApp& app, const std::vector<LeftoverTrace>& traces, std::size_t target);

}  // namespace morvantide::ui
