#pragma once

#include "platform/machine_facts.h"
#include "services/health/linux/kernel_files.h"
#include "services/health/system_info_reader.h"

namespace morvantide::services {

// The Linux reader: the model from DMI (product_name) or the device tree; the processor's
// "model name" of /proc/cpuinfo; PRETTY_NAME of os-release ("Linux" when it has none, as the
// os-release rules say); MemTotal of /proc/meminfo; the time since start-up and the host name
// of the machine; and, when asked for, the DMI serial number where it can be read.
class LinuxSystemInfoReader final : public SystemInfoReader {
 public:
  LinuxSystemInfoReader(KernelFiles files, const platform::MachineFacts& facts)
      : files_(std::move(files)), facts_(facts) {}

  Info read(bool includeSerial) const override;

 private:
  std::optional<std::string> model() const;

  KernelFiles files_;
  const platform::MachineFacts& facts_;
};

}  // namespace morvantide::services
