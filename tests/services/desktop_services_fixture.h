#pragma once

#include "platform/paths.h"
#include "platform/testing/fake_environment.h"
#include "platform/freedesktop/freedesktop_trash.h"
#include "support/desktop_fixture.h"
#include "support/temp_dir.h"

namespace morvantide::services::testing {

// The fixture Linux desktop in a temporary folder, an environment that names its folders, its
// layout, the tools that answer for it, and the home's Trash: what the services that read it are
// built over.
struct DesktopServicesFixture {
  morvantide::testing::TempDir dir;
  std::filesystem::path home = platform::standardPath(dir / "home");
  platform::testing::FakeEnvironment env{home};
  morvantide::testing::DesktopFixture desktop{home, platform::standardPath(dir / "system"), env.now()};
  engine::DesktopLocations locations = configured();
  morvantide::testing::DesktopToolRunner runner{desktop, locations};
  platform::FreedesktopTrash trash{platform::systemFileSystem(), env};

 private:
  engine::DesktopLocations configured() {
    desktop.configure(env);
    return desktop.locations(env);
  }
};

}  // namespace morvantide::services::testing
