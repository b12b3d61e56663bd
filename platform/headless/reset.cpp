// Reset of the whole headless backend, between the tests of one process.
#include "platform/headless/headless.h"

namespace bonko {

// Only the virtual devices start over here. The process-wide state above the platform (the
// presenter and its back buffer, the frame pump, the directories, the sound bank, the game) is
// left as it is: a simulated run is one process from start to end, and tests set up what they use.
void headless::Reset() {
    ResetDisplay();
    SetTicks(0);
    ClearMessageBoxes();
    ResetAudio();
    FailThreadStart(false);
    ResetWindows();
}

}  // namespace bonko
