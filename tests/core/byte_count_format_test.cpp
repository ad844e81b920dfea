/*
 * Tests byte counts formatted in decimal units, memory sizes formatted in binary units, and random
 * UUID generation.
 */
#include "core/byte_count_format.h"

#include <gtest/gtest.h>

#include <unordered_set>

#include "core/uuid.h"

namespace morvantide {
namespace {

TEST(FormatByteCount, FollowsTheFileListingStyle) {
  const struct {
    std::int64_t bytes;
    const char* text;
  } cases[] = {
      {0, "0 bytes"},
      {1, "1 byte"},
      {2, "2 bytes"},
      {999, "999 bytes"},
      {1'000, "1 KB"},
      {1'499, "1 KB"},
      {1'500, "2 KB"},
      {999'499, "999 KB"},
      {999'999, "1 MB"},
      {1'000'000, "1 MB"},
      {1'500'000, "1.5 MB"},
      {1'250'000, "1.3 MB"},
      {20'000'000, "20 MB"},
      {1'500'000'000, "1.5 GB"},
      {1'234'567'890, "1.23 GB"},
      {1'000'000'000'000, "1 TB"},
      {2'345'000'000'000, "2.35 TB"},
      {-1'500'000, "-1.5 MB"},
  };
  // Below 1,000 bytes the plain count is shown, with "byte" for 1. KB rounds to a whole number, MB
  // shows one decimal, and GB and TB show two, with trailing zeros dropped. 999,999 bytes reads "1
  // MB" rather than "1000 KB", and a negative count keeps its sign.
  for (const auto& c : cases) EXPECT_EQ(formatByteCount(c.bytes), c.text) << c.bytes;
}

TEST(FormatMemoryByteCount, CountsInBinaryUnits) {
  const struct {
    std::int64_t bytes;
    const char* text;
  } cases[] = {
      {0, "0 bytes"},
      {1, "1 byte"},
      {1'023, "1023 bytes"},
      {1'024, "1 KB"},
      {1'048'575, "1 MB"},
      {1'572'864, "1.5 MB"},
      {17'179'869'184, "16 GB"},
      {8'321'499'136, "7.75 GB"},
  };
  // Units step by 1,024: 1,048,575 rounds up to "1 MB", and 8,321,499,136 is exactly 7.75 ×
  // 1,073,741,824.
  for (const auto& c : cases) EXPECT_EQ(formatMemoryByteCount(c.bytes), c.text) << c.bytes;
}

TEST(Uuid, IsRandomVersion4) {
  std::unordered_set<Uuid> seen;
  for (int i = 0; i < 1000; ++i) {
    const Uuid id = Uuid::random();
    EXPECT_EQ(id.toString().size(), 36u);
    // Index 14 is the first character of the third group in the 8-4-4-4-12 form, the version
    // digit, which must be 4.
    EXPECT_EQ(id.toString()[14], '4');
    EXPECT_TRUE(seen.insert(id).second);
  }
  // A random id never equals a default-constructed one.
  EXPECT_NE(Uuid::random(), Uuid());
}

}  // namespace
}  // namespace morvantide
