#pragma once

#include <chrono>

#include "platform/environment.h"
#include "platform/machine_facts.h"
#include "services/health/linux/kernel_files.h"
#include "services/health/process_stats_reader.h"

namespace morvantide::services {

// The Linux source: every process under /proc with its program's name, resident memory and the CPU
// share it used between two readings a sample interval apart (the share ps prints on Linux is a
// lifetime average, not what the screens show). A process that appears between the readings
// counts all of its time as spent in the interval; one that ends is left out.
class LinuxProcessStatsReader final : public ProcessStatsReader {
 public:
  static constexpr std::chrono::seconds sampleInterval{1};

  LinuxProcessStatsReader(KernelFiles files, const platform::MachineFacts& facts, const platform::Environment& env,
                          RunningApplications running = {})
      : ProcessStatsReader(std::move(running)), files_(std::move(files)), facts_(facts), env_(env) {}

 protected:
  // In the order of the process identifiers.
  std::vector<ProcessStat> processes() const override;

 private:
  KernelFiles files_;
  const platform::MachineFacts& facts_;
  const platform::Environment& env_;
};

}  // namespace morvantide::services
