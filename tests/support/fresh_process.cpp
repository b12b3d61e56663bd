// One reset of every layer's process-wide state, for the tests.
#include "tests/support/fresh_process.h"

#include "audio/sound_bank.h"
#include "game/process.h"
#include "graphics/presenter.h"
#include "platform/headless/headless.h"
#include "shell/process.h"

namespace bonko::test {

void FreshProcess() {
    shellProcess.Reset();
    gameProcess.Reset();
    audioProcess.Reset();
    graphicsProcess.Reset();
    headless::Reset();
}

}  // namespace bonko::test
