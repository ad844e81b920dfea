#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/screen_services.h"
#include "platform/testing/fake_continuous_timer.h"
#include "platform/testing/fake_desktop_session.h"
#include "platform/testing/faulty_file_system.h"
#include "services/scripted_environment.h"
#include "support/app_fixture.h"
#include "support/screen_services_overrides.h"

namespace morvantide::ui::testing {

// Lets a reading on a worker run only when the test opens the gate; a test that never closes it
// never waits.
class ReadingGate {
 public:
  void close() {
    std::lock_guard lock(mutex_);
    open_ = false;
  }
  void open() {
    std::lock_guard lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }
  // Called by the reading: waits until the gate is open (at most 10 seconds).
  void pass() const {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, std::chrono::seconds(10), [this] { return open_; });
  }

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  bool open_ = true;
};

// A process listing of scripted processes; counts its readings, each of which passes the gate.
class FakeProcessStatsReader final : public services::ProcessStatsReader {
 public:
  using ProcessStatsReader::ProcessStatsReader;

  std::vector<ProcessStat> listing;
  ReadingGate gate;
  mutable std::atomic<int> readings{0};
  // Every later reading throws this.
  std::optional<std::string> failure;

 protected:
  std::vector<ProcessStat> processes() const override {
    ++readings;
    gate.pass();
    if (failure) throw std::runtime_error(*failure);
    return listing;
  }
};

class FakeHardwareStatusReader final : public services::HardwareStatusReader {
 public:
  BatteryDetail battery;
  DiskHealth disk;
  mutable std::atomic<int> batteryReadings{0};
  mutable std::atomic<int> diskReadings{0};

  BatteryDetail readBattery() const override {
    ++batteryReadings;
    return battery;
  }
  DiskHealth readDisk() const override {
    ++diskReadings;
    return disk;
  }
};

class FakeSecurityStatusReader final : public services::SecurityStatusReader {
 public:
  Status status;
  ReadingGate gate;
  // Every later reading throws this.
  std::optional<std::string> failure;

  Status read() const override {
    gate.pass();
    if (failure) throw std::runtime_error(*failure);
    return status;
  }
};

// Interfaces with scripted counters that do not change between the two samples.
class FakeNetworkStatsReader final : public services::NetworkStatsReader {
 public:
  using NetworkStatsReader::NetworkStatsReader;

  InterfaceCounters counters;
  std::optional<std::string> wifi;
  // Every later reading of the counters throws this.
  std::optional<std::string> failure;

  InterfaceCounters interfaceCounters() const override {
    if (failure) throw std::runtime_error(*failure);
    return counters;
  }
  std::optional<std::string> wifiNetworkName() const override { return wifi; }
};

// Scripted facts; records whether each reading asked for the serial number.
class FakeSystemInfoReader final : public services::SystemInfoReader {
 public:
  Info info;
  ReadingGate gate;

  Info read(bool includeSerial) const override {
    {
      std::lock_guard lock(mutex_);
      requests_.push_back(includeSerial);
    }
    gate.pass();
    Info answer = info;
    if (!includeSerial) answer.serialNumber.reset();
    return answer;
  }
  std::vector<bool> requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
  }

 private:
  mutable std::mutex mutex_;
  mutable std::vector<bool> requests_;
};

// The application's objects over a fixture home, with the system screens' readers, desktop
// session and timers replaced by fakes the test scripts, and a benchmark runner whose run ends at
// once (a disk test that cannot make its file).
class SystemScreenFixture {
 public:
  SystemScreenFixture()
      : network_(security_, app_.environment()),
        benchmarkEnvironment_(app_.home().path()),
        benchmarks_(benchmarkEnvironment_, benchmarkFiles_),
        services_(withFakes(app_.screenServices())) {
    // A quick run: each reading of its clock is 100 ms after the last, and its file cannot be made.
    benchmarkEnvironment_.clockStep = std::chrono::milliseconds(100);
    benchmarkFiles_.failAll(platform::testing::FsOperation::create);
  }
  // The screens' jobs use the fakes: they end first.
  ~SystemScreenFixture() {
    for (auto* gate : {&processes_.gate, &security_.gate, &systemInfo_.gate}) gate->open();
    app_.jobs().waitForIdle();
    morvantide::testing::processEvents();
  }

  morvantide::testing::AppFixture& app() { return app_; }
  const app::ScreenServices& services() const { return services_; }
  FakeProcessStatsReader& processes() { return processes_; }
  FakeHardwareStatusReader& hardware() { return hardware_; }
  FakeSecurityStatusReader& security() { return security_; }
  FakeNetworkStatsReader& network() { return network_; }
  FakeSystemInfoReader& systemInfo() { return systemInfo_; }
  platform::testing::FakeDesktopSession& session() { return session_; }
  platform::testing::ScriptedCommandRunner& commands() { return commands_; }
  platform::testing::FakeContinuousTimers& timers() { return timers_; }

 private:
  app::ScreenServices withFakes(const app::ScreenServices& base) {
    return morvantide::testing::withOverrides(base, {.commandRunner = &commands_,
                                                     .desktopSession = &session_,
                                                     .hardwareStatus = &hardware_,
                                                     .networkStats = &network_,
                                                     .processStats = &processes_,
                                                     .securityStatus = &security_,
                                                     .systemInfo = &systemInfo_,
                                                     .benchmarks = &benchmarks_,
                                                     .makeContinuousTimer = [this] { return timers_.make(); }});
  }

  morvantide::testing::AppFixture app_;
  FakeProcessStatsReader processes_;
  FakeHardwareStatusReader hardware_;
  FakeSecurityStatusReader security_;
  FakeNetworkStatsReader network_;
  FakeSystemInfoReader systemInfo_;
  platform::testing::FakeDesktopSession session_;
  platform::testing::ScriptedCommandRunner commands_;
  platform::testing::FakeContinuousTimers timers_;
  services::testing::ScriptedEnvironment benchmarkEnvironment_;
  platform::testing::FaultyFileSystem benchmarkFiles_;
  services::BenchmarkRunner benchmarks_;
  app::ScreenServices services_;
};

}  // namespace morvantide::ui::testing
