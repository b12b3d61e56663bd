// Modal notices: the only way the system tells the player about a failure it cannot go on from.
#pragma once

#include <string_view>

namespace bonko::platform {

// Shows `text` under `caption` with a single OK button and returns once it is dismissed.
// An empty caption shows the platform's default title.
void ShowMessageBox(std::string_view text, std::string_view caption);

}  // namespace bonko::platform
