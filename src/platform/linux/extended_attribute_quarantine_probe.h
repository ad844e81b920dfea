#pragma once

#include "platform/quarantine_probe.h"

namespace morvantide::platform {

// Lists the program's extended attribute names itself (llistxattr: a link's own attributes, the
// link is not followed), one per line as `xattr` prints them. A file system without extended
// attributes gives the empty list; a missing or unreadable program gives none.
class ExtendedAttributeQuarantineProbe final : public QuarantineProbe {
 public:
  std::optional<std::string> attributeNames(const std::filesystem::path& program) const override;
};

}  // namespace morvantide::platform
