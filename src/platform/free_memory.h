#pragma once

namespace morvantide::platform {

// Hands the heap's free pages back to the system. The allocator keeps what a program frees for
// its next allocations, in each thread's heap; after a screen that held a hundred thousand
// entries is gone, most of that would stay with the process for good. Takes a few milliseconds
// when much is free, so it is called off the GUI thread.
void returnFreeMemory();

}  // namespace morvantide::platform
