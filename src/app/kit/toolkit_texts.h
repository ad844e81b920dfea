#pragma once

namespace morvantide::app {

// Makes the words the toolkit writes itself end as the application's own do: a message box's
// "Show Details..." reads "Show Details…", with the one ellipsis character. Installed once on the
// application, before its first window; the toolkit's other words stay as they are.
void installToolkitTexts();

}  // namespace morvantide::app
