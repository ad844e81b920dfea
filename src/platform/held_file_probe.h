#pragma once

#include <cstdint>
#include <set>
#include <utility>

namespace morvantide::platform {

// A file or folder by its device and inode number, whichever name it is reached by.
using FileId = std::pair<std::uint64_t, std::uint64_t>;

// What running programs hold: the files and folders they have open or mapped, the programs they
// run, and the folders they work in. A temporary file a program holds is live, however old its dates are.
class HeldFileProbe {
 public:
  virtual ~HeldFileProbe() = default;
  // Everything held at the moment of the call by the processes this user may look into; a
  // process that ends while it is read, or that may not be looked into, adds nothing.
  virtual std::set<FileId> heldFiles() const = 0;
};

}  // namespace morvantide::platform
