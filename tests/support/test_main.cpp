/*
 * Fixes the environment before GoogleTest parses flags and runs any test.
 */
#include <gtest/gtest.h>

#include "support/test_environment.h"

int main(int argc, char** argv) {
  morvantide::testing::setTestEnvironment();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
