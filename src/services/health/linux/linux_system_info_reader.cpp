/*
 * Gathers the Linux system info from DMI, device-tree, /proc and os-release files, plus the uptime
 * and host name from MachineFacts. model() is tried first, and its result also stands in for the
 * chip when cpuinfo names none.
 */
#include "services/health/linux/linux_system_info_reader.h"

#include "services/health/linux/kernel_text.h"
#include "services/parsers/text_fields.h"

namespace morvantide::services {

SystemInfoReader::Info LinuxSystemInfoReader::read(bool includeSerial) const {
  Info info;
  const auto model = this->model();
  info.modelIdentifier = model.value_or("Unknown");
  const auto cpuinfo = files_.read("proc/cpuinfo");
  // Without a model name in cpuinfo the chip repeats the model identifier, which may be "Unknown".
  info.chip = (cpuinfo ? kernel_text::cpuModelName(*cpuinfo) : std::nullopt).value_or(info.modelIdentifier);

  auto osRelease = files_.read("etc/os-release");
  // The copy under etc takes precedence; the usr/lib one is read only when it cannot be.
  if (!osRelease) osRelease = files_.read("usr/lib/os-release");
  std::optional<std::string> prettyName;
  if (osRelease) prettyName = kernel_text::osReleaseValue(*osRelease, "PRETTY_NAME");
  // An empty PRETTY_NAME counts as none.
  info.osVersion = prettyName && !prettyName->empty() ? *prettyName : "Linux";

  if (const auto meminfo = files_.read("proc/meminfo")) {
    info.memoryBytes = kernel_text::parseMeminfo(*meminfo).totalBytes.value_or(0);
  }
  // A missing uptime reports 0 seconds and a missing host name an empty string.
  info.uptime = facts_.uptime().value_or(std::chrono::duration<double>(0)).count();
  info.hostName = facts_.hostName().value_or("");

  if (includeSerial) {
    // Readable by root only on most machines; then there is none to show.
    if (auto serial = files_.value("sys/class/dmi/id/product_serial"); serial && !serial->empty()) {
      info.serialNumber = text::replacingInvalidUtf8(*serial);
    }
  }
  return info;
}

std::optional<std::string> LinuxSystemInfoReader::model() const {
  if (auto product = files_.value("sys/class/dmi/id/product_name"); product && !product->empty()) {
    return text::replacingInvalidUtf8(*product);
  }
  if (const auto tree = files_.read("proc/device-tree/model")) {
    // An empty device-tree model falls through to absent, just like an empty DMI product name
    // above.
    if (auto model = controlString(*tree); model && !model->empty()) return model;
  }
  return std::nullopt;
}

}  // namespace morvantide::services
