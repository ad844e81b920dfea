#include "core/text_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace morvantide {
namespace {

using Names = std::vector<std::string>;

Names sorted(Names names, const NameOrder& order) {
  std::stable_sort(names.begin(), names.end(), order);
  return names;
}

TEST(NameOrder, FollowsTheLanguagesAlphabetAndIgnoresLetterCase) {
  // Names that differ only in letter case keep the order they came in.
  const Names names{"Zoom", "ärger", "apple", "Äpfel", "Ärger", "Banana", "zebra"};
  const struct {
    const char* locale;
    Names order;
  } cases[] = {
      {"en_US.UTF-8", {"Äpfel", "apple", "ärger", "Ärger", "Banana", "zebra", "Zoom"}},
      {"de_DE", {"Äpfel", "apple", "ärger", "Ärger", "Banana", "zebra", "Zoom"}},
      // Swedish has Å, Ä and Ö after Z.
      {"sv_SE.UTF-8", {"apple", "Banana", "zebra", "Zoom", "Äpfel", "ärger", "Ärger"}},
      // No language: Unicode's default order, letter case still ignored.
      {"C", {"Äpfel", "apple", "ärger", "Ärger", "Banana", "zebra", "Zoom"}},
      {"", {"Äpfel", "apple", "ärger", "Ärger", "Banana", "zebra", "Zoom"}},
  };
  for (const auto& c : cases) EXPECT_EQ(sorted(names, NameOrder(c.locale)), c.order) << c.locale;
}

TEST(NameOrder, NamesThatAreNotUtf8StillSortWithoutFailing) {
  const NameOrder order("de_DE");
  const Names names{"b", "a\xFF", "A"};
  EXPECT_EQ(sorted(names, order), (Names{"A", "a\xFF", "b"}));
}

}  // namespace
}  // namespace morvantide
