#pragma once

#include <QString>

#include <vector>

#include "engine/common/locations.h"

namespace morvantide::app {

// The folders the junk clean cleans outside the home folder, as the screens name them, joined by
// "and": "your cache folder /mnt/fast/cache", and where a link leads there, "your cache folder
// /home/bob/.cache (at /mnt/fast/cache)". Empty for none.
QString foldersElsewhereText(const std::vector<engine::ElsewhereFolder>& folders);

}  // namespace morvantide::app
