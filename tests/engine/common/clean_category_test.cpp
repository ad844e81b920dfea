/*
 * Tests CleanCategory's raw values, the order and count of its cases, its optional rebuild
 * warnings, and its tints and system image names. Raw values are the display names, and
 * fromRawValue must map each one back to its own case.
 */
#include "engine/common/clean_category.h"

#include <gtest/gtest.h>

namespace morvantide::engine {
namespace {

TEST(CleanCategoryTest, DisplayNameIsTheExactIdentity) {
  EXPECT_EQ(fromRawValue<CleanCategory>("App Caches"), CleanCategory::userCaches);
  EXPECT_EQ(fromRawValue<CleanCategory>("Old Downloads"), CleanCategory::downloadsClutter);
  // Matching is exact: a different case, the case identifier, an empty string or a trailing space
  // all give nullopt.
  for (const char* notAName : {"app caches", "userCaches", "", "App Caches "}) {
    EXPECT_EQ(fromRawValue<CleanCategory>(notAName), std::nullopt) << notAName;
  }
  // Every display name leads back to its own case.
  for (const auto category : allCases<CleanCategory>()) {
    // The round trip also shows no two cases share a display name, since a shared name could map
    // back to only one of them.
    EXPECT_EQ(fromRawValue<CleanCategory>(rawValue(category)), category) << rawValue(category);
  }
}

TEST(CleanCategoryTest, NineCasesInDisplayOrderWithThreeWarnings) {
  const auto cases = allCases<CleanCategory>();
  ASSERT_EQ(cases.size(), 9u);
  EXPECT_EQ(cases.front(), CleanCategory::userCaches);
  EXPECT_EQ(cases.back(), CleanCategory::downloadsClutter);

  std::vector<CleanCategory> warned;
  for (const auto category : cases) {
    // rebuildWarning is optional, and any warning that is present must have text.
    if (const auto warning = rebuildWarning(category)) {
      EXPECT_FALSE(warning->empty());
      warned.push_back(category);
    }
  }
  // Warned categories are collected in allCases order, so this checks both which three have
  // warnings and their order.
  EXPECT_EQ(warned, (std::vector{CleanCategory::xcodeDerivedData, CleanCategory::packageManagerCaches,
                                 CleanCategory::browserData}));
  // The dashes are em dashes (U+2014), as the user sees them.
  EXPECT_NE(rebuildWarning(CleanCategory::xcodeDerivedData)->find("incremental \u2014 expect"), std::string_view::npos);
  EXPECT_NE(rebuildWarning(CleanCategory::browserData)->find("again \u2014 passwords"), std::string_view::npos);

  // Tints repeat; identities do not.
  EXPECT_EQ(tint(CleanCategory::xcodeDerivedData), PaletteColor::sapphire);
  // xcodeDerivedData and browserData share the sapphire tint, so a tint cannot identify a
  // category, while their raw values differ.
  EXPECT_EQ(tint(CleanCategory::browserData), PaletteColor::sapphire);
  EXPECT_NE(rawValue(CleanCategory::xcodeDerivedData), rawValue(CleanCategory::browserData));
  EXPECT_EQ(rawValue(CleanCategory::tempFiles), "Temporary Files");
  EXPECT_EQ(systemImage(CleanCategory::tempFiles), "clock.arrow.circlepath");
}

}  // namespace
}  // namespace morvantide::engine
