#include "platform/large_stack.h"

#include <stdexcept>

#include <gtest/gtest.h>

namespace morvantide::platform {
namespace {

// Uses about 1 KiB of stack a level.
int descend(int levels) {
  volatile char frame[1024] = {};
  frame[levels % 1024] = 1;
  return levels == 0 ? frame[0] : descend(levels - 1) + frame[levels % 1024];
}

TEST(LargeStackTest, RunsWorkDeeperThanAnOrdinaryStackAndForwardsWhatItThrows) {
  int result = 0;
  // 32 MiB of recursion: four times what a thread's stack holds by default.
  ASSERT_TRUE(runWithLargeStack(std::size_t{64} << 20, [&] { result = descend(32 * 1024); }));
  EXPECT_EQ(result, 32 * 1024 + 1);
  EXPECT_THROW(runWithLargeStack(std::size_t{1} << 20, [] { throw std::runtime_error("failed"); }),
               std::runtime_error);
}

}  // namespace
}  // namespace morvantide::platform
