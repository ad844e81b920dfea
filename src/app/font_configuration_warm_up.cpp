/*
 * Starts reading fontconfig's configuration on a thread at construction; finish() waits for it.
 */
#include "app/font_configuration_warm_up.h"

#include <fontconfig/fontconfig.h>

namespace morvantide::app {

FontConfigurationWarmUp::FontConfigurationWarmUp() : reader_([] { FcInit(); }) {}

void FontConfigurationWarmUp::finish() {
  if (reader_.joinable()) reader_.join();
}

}  // namespace morvantide::app
