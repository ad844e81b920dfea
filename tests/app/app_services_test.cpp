#include "app/app_services.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "engine/common/location_profile.h"
#include "support/temp_dir.h"

namespace morvantide::app {
namespace {

// Sets an environment variable for the life of the object.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    ::setenv(name, value.c_str(), 1);
  }
  ~ScopedVariable() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(SystemPlatformServices, LinuxGrantsNoFullDiskAccessAndTheEnginesUseTheLinuxLayout) {
  // Any user can make the file whose readability a Mac takes for the permission.
  morvantide::testing::TempDir dir;
  morvantide::testing::writeFile(dir / "Library/Safari/Bookmarks.plist", "<plist/>");
  const ScopedVariable home("HOME", dir.path().string());
  const auto platform = systemPlatformServices({"morvantide"});
  EXPECT_FALSE(platform.fullDiskAccessProbe->isGranted());
  EXPECT_FALSE(platform.fullDiskAccessProbe->isAvailable());
  EXPECT_EQ(platform.locations, &engine::linuxLayout());
}

}  // namespace
}  // namespace morvantide::app
