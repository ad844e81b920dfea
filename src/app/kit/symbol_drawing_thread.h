#pragma once

#include <functional>

namespace morvantide::app::IconRegistry {

// Runs `work` on the thread that draws symbols ahead of their first paint, after what was handed
// to it before; tests hold that thread with it.
void runOnDrawingThread(std::function<void()> work);

}  // namespace morvantide::app::IconRegistry
