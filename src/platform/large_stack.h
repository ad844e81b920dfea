#pragma once

#include <cstddef>
#include <functional>

namespace morvantide::platform {

// Runs `work` on a new thread whose stack holds `stackBytes` and waits for it to finish; an
// exception it throws reaches the caller. The stack is reserved address space, taken up only as
// deep as the work goes. For libraries that recurse once per level of their input. False, with
// `work` not run, when no such thread can be started.
bool runWithLargeStack(std::size_t stackBytes, const std::function<void()>& work);

}  // namespace morvantide::platform
