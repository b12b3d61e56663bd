// The wave-out rule tests on the headless backend: a fresh output whose audio is rendered by the
// test, ten milliseconds at a time.
#include "platform/headless/headless.h"
#include "tests/platform/backend_driver.h"

namespace bonko {

// The rule tests signal events nobody waits on; settling would only stall them.
void test::UseTestBackend() {
    headless::Reset();
    headless::SetAudioSettleTimeout(0);
}

bool test::PlayUntil(const std::function<bool()>& done, uint32_t maxMs) {
    for (uint32_t t = 0; t < maxMs; t += 10) {
        if (done()) return true;
        headless::RenderAudio(10);
    }
    return done();
}

}  // namespace bonko
