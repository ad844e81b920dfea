/*
 * Lists a program's extended attribute names by running xattr through the command runner with the
 * malware-check options.
 */
#include "platform/quarantine_probe.h"

namespace morvantide::platform {

std::optional<std::string> XattrCommandQuarantineProbe::attributeNames(const std::filesystem::path& program) const {
  return runner_.run({"/usr/bin/xattr", {program.string()}}, command_options::malwareCheck);
}

}  // namespace morvantide::platform
