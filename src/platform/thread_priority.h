#pragma once

namespace morvantide::platform {

// Lets the calling thread, and every thread it starts from now on, give way to the process's
// other threads: the system runs it at a lower priority (a higher nice value) than the GUI
// thread. Background work then never makes the window wait for a processor, while it still runs
// at full speed on a machine with processors to spare. It cannot be undone.
void lowerThisThreadsPriority();

}  // namespace morvantide::platform
