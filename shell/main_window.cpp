// Placeholder until the window layer lands.
#include "shell/main_window.h"

namespace bonko {

void RequestQuit() {}

}  // namespace bonko
