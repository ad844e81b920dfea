/*
 * Checks that the screen table has one row per sidebar section, in the order allCases gives, and
 * that each row's build function returns a screen.
 */
#include "ui/screen_table.h"

#include <gtest/gtest.h>

#include <memory>

#include "app/app_navigator.h"
#include "support/app_fixture.h"

namespace morvantide::ui {
namespace {

TEST(ScreenTable, EverySectionBuildsItsScreenInSidebarOrder) {
  morvantide::testing::AppFixture fixture;
  app::AppNavigator navigator;
  const auto table = screenTable();
  const auto sections = allCases<app::SidebarSection>();
  ASSERT_EQ(table.size(), sections.size());
  for (std::size_t i = 0; i < table.size(); ++i) {
    EXPECT_EQ(table[i].section, sections[i]);
    ASSERT_TRUE(table[i].build) << app::rawValue(sections[i]);
    // The built screen has no parent here, so the unique_ptr deletes it at the end of each
    // iteration.
    std::unique_ptr<QWidget> screen(table[i].build(fixture.screenServices(), navigator));
    ASSERT_NE(screen, nullptr) << app::rawValue(sections[i]);
  }
}

}  // namespace
}  // namespace morvantide::ui
