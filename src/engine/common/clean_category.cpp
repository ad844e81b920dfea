/*
 * Gives each cleaning category its display name, icon symbol, tint and optional rebuild warning
 * from one constant table. It also lets the generic enum helpers list the categories and find one
 * by display name. Each per-category accessor reads the row at the enumerator's numeric value.
 */
#include "engine/common/clean_category.h"

namespace morvantide::engine {
namespace {

struct CategoryRow {
  CleanCategory category;
  std::string_view name;
  std::string_view image;
  PaletteColor tint;
  std::string_view warning;  // empty: none
};

// Rows must stay in enumerator order, one per category, because row indexes by the enumerator's
// value. A reordered row would give one category another's name, and a new category needs a new
// row and a larger array size.
constexpr std::array<CategoryRow, 9> kRows{{
    {CleanCategory::userCaches, "App Caches", "archivebox", PaletteColor::emerald, ""},
    {CleanCategory::userLogs, "Logs", "doc.text", PaletteColor::slate, ""},
    {CleanCategory::xcodeDerivedData, "Xcode DerivedData", "hammer", PaletteColor::sapphire,
     "Your next Xcode build will be a full rebuild instead of incremental \u2014 expect it to take noticeably longer."},
    {CleanCategory::xcodeArchives, "Xcode Archives", "shippingbox", PaletteColor::amethyst, ""},
    {CleanCategory::packageManagerCaches, "Package Manager Caches", "shippingbox.fill", PaletteColor::amber,
     "Your next install will re-download packages from the internet instead of using the local cache."},
    {CleanCategory::tempFiles, "Temporary Files", "clock.arrow.circlepath", PaletteColor::garnet, ""},
    {CleanCategory::browserData, "Browser Caches", "globe", PaletteColor::sapphire,
     "Sites may load slower on first visit and you may need to sign in again \u2014 passwords in Keychain are not "
     "touched."},
    {CleanCategory::mailAttachments, "Mail Attachments", "envelope", PaletteColor::amethyst, ""},
    {CleanCategory::downloadsClutter, "Old Downloads", "arrow.down.circle", PaletteColor::amber, ""},
}};

// userCaches has the value 0 and reads the first row; downloadsClutter has the value 8 and reads
// the last.
const CategoryRow& row(CleanCategory category) { return kRows[static_cast<std::size_t>(category)]; }

}  // namespace

std::string_view rawValue(CleanCategory category) { return row(category).name; }
std::string_view systemImage(CleanCategory category) { return row(category).image; }
PaletteColor tint(CleanCategory category) { return row(category).tint; }

std::optional<std::string_view> rebuildWarning(CleanCategory category) {
  const auto warning = row(category).warning;
  // An empty warning text marks a category that has no warning.
  if (warning.empty()) return std::nullopt;
  return warning;
}

}  // namespace morvantide::engine

namespace morvantide {

template <>
std::span<const engine::CleanCategory> allCases<engine::CleanCategory>() {
  return engine::kAllCleanCategories;
}

// Compares each category's rawValue, which is the display name from the table, so "App Caches"
// finds userCaches and "app caches" finds none.
template <>
std::optional<engine::CleanCategory> fromRawValue<engine::CleanCategory>(std::string_view raw) {
  return caseWithRawValue(allCases<engine::CleanCategory>(), raw,
                          [](engine::CleanCategory category) { return engine::rawValue(category); });
}

}  // namespace morvantide
