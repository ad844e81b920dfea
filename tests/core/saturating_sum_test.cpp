#include "core/saturating_sum.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace morvantide {
namespace {

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

TEST(SaturatingSum, HoldsAtTheEndsOfTheRangeInsteadOfWrapping) {
  const struct {
    std::int64_t a, b, sum;
  } cases[] = {
      {1, 2, 3},
      {kMax, 0, kMax},
      {kMax, 1, kMax},
      {kMax - 5, 10, kMax},
      {kMax, kMax, kMax},
      {kMin, -1, kMin},
      {kMin, kMax, -1},
      {kMax, -1, kMax - 1},
  };
  for (const auto& c : cases) EXPECT_EQ(saturatingAdd(c.a, c.b), c.sum) << c.a << " + " << c.b;

  // A list whose sizes add up beyond the range totals the largest count, not a negative one.
  const std::vector<std::int64_t> sizes{kMax / 2, kMax / 2, 5, 7};
  EXPECT_EQ(saturatingSum(sizes, [](std::int64_t size) { return size; }), kMax);
  EXPECT_EQ(saturatingSum(std::vector<std::int64_t>{}, [](std::int64_t size) { return size; }), 0);
}

}  // namespace
}  // namespace morvantide
