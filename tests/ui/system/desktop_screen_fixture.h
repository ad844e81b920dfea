#pragma once

#include <memory>

#include "platform/linux/extended_attribute_quarantine_probe.h"
#include "platform/paths.h"
#include "support/app_fixture.h"
#include "support/desktop_fixture.h"

namespace morvantide::ui::testing {

// The application's objects over the fixture Linux desktop: its folders as the layout of the App
// Uninstaller, the Startup Manager and the launch-item check, its tools answered by the fixture,
// and the download mark read from the files themselves.
class DesktopScreenFixture {
 public:
  morvantide::testing::AppFixture& app() { return app_; }
  morvantide::testing::DesktopFixture& desktop() { return *desktop_; }
  std::filesystem::path home() const { return platform::standardPath(app_.home().path()); }

 private:
  morvantide::testing::TempDir system_;
  std::unique_ptr<morvantide::testing::DesktopFixture> desktop_;
  morvantide::testing::AppFixture app_{{"morvantide"}, [this](app::PlatformServices& platform) {
    auto& env = static_cast<platform::testing::FakeEnvironment&>(*platform.environment);
    desktop_ = std::make_unique<morvantide::testing::DesktopFixture>(env.homeDirectory(),
                                                                     platform::standardPath(system_.path()), env.now());
    desktop_->configure(env);
    platform.desktopLocations = desktop_->locations(env);
    // The probe asked the runner it replaces.
    platform.quarantineProbe = std::make_unique<platform::ExtendedAttributeQuarantineProbe>();
    platform.commandRunner =
        std::make_unique<morvantide::testing::DesktopToolRunner>(*desktop_, platform.desktopLocations);
  }};
};

}  // namespace morvantide::ui::testing
