/*
 * Hands memory the C library holds free back to the system.
 */
#include "platform/free_memory.h"

#include <malloc.h>

namespace morvantide::platform {

void returnFreeMemory() { malloc_trim(0); }

}  // namespace morvantide::platform
