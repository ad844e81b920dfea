/*
 * Tests CleanableItem equality, hashing, name() and uniqueItems. Each construction gives an item
 * its own id, so two items built from the same path, category and size differ. A copy stays equal
 * until any field, such as isSelected, changes.
 */
#include "engine/common/cleanable_item.h"

#include <gtest/gtest.h>

#include <unordered_set>

namespace morvantide::engine {
namespace {

TEST(CleanableItemTest, EqualOnlyWhenAllFiveFieldsAre) {
  const CleanableItem a("/home/bob/Library/Caches/x", CleanCategory::userCaches, 4096);
  const CleanableItem b("/home/bob/Library/Caches/x", CleanCategory::userCaches, 4096);
  // Distinct ids make equal-looking items unequal, so an unordered_set keeps both.
  EXPECT_NE(a.id, b.id);
  EXPECT_NE(a, b);
  EXPECT_TRUE(a.isSelected);
  EXPECT_EQ((std::unordered_set<CleanableItem>{a, b}).size(), 2u);

  CleanableItem copy = a;
  EXPECT_EQ(copy, a);
  copy.isSelected = false;
  EXPECT_NE(copy, a);

  // Paths that compare equal hash equally, so sets agree with ==.
  CleanableItem spelled = a;
  // A doubled separator still leaves the item equal, and the hashes must agree with that equality.
  spelled.url = "/home/bob/Library//Caches/x";
  EXPECT_EQ(spelled, a);
  EXPECT_EQ(std::hash<CleanableItem>{}(spelled), std::hash<CleanableItem>{}(a));
}

TEST(CleanableItemTest, NameIsTheLastComponent) {
  // A trailing slash does not produce an empty name; the last real component is used.
  EXPECT_EQ(CleanableItem("/home/bob/Library/Caches/com.example.app/", CleanCategory::userCaches, 1).name(),
            "com.example.app");
  EXPECT_EQ(CleanableItem("/home/bob/Library/Logs/a b.log", CleanCategory::userLogs, 1).name(), "a b.log");
}

TEST(CleanableItemTest, UniqueItemsKeepsTheFirstOfEqualItemsInOrder) {
  const CleanableItem a("/h/a", CleanCategory::userCaches, 1);
  const CleanableItem b("/h/b", CleanCategory::userCaches, 2);
  const CleanableItem samePathAsA("/h/a", CleanCategory::userCaches, 1);  // another id: another item
  // uniqueItems keeps each item's first occurrence in order. samePathAsA has its own id, so it
  // survives as a third item, giving a, b, samePathAsA.
  const auto unique = uniqueItems({a, b, a, samePathAsA, b});
  EXPECT_EQ(unique, (std::vector{a, b, samePathAsA}));
}

}  // namespace
}  // namespace morvantide::engine
