#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

int main(int argc, char** argv) {
  // Calendar arithmetic in tests is checked in one fixed zone, whatever the machine's.
  if (std::getenv("TZ") == nullptr) ::setenv("TZ", "Europe/Berlin", 1);
  ::tzset();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
