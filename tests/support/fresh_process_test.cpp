// The one reset of the process: each layer's state back as at the start, and a scoped value put
// back however its scope ends.
#include "tests/support/fresh_process.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "audio/sound_bank.h"
#include "game/process.h"
#include "graphics/presenter.h"
#include "platform/clock.h"
#include "platform/headless/headless.h"
#include "shell/application.h"
#include "shell/process.h"

namespace bonko::test {
namespace {

// Gives process-wide variables of several layers values unlike their starting ones, calls
// FreshProcess and compares each with its start. This flag is how the first test learns that the
// application object was really deleted, not merely that the pointer to it was cleared. The second
// test lets an assertion fail while a ScopedValue is alive and then looks at the switch it held.
bool deleted = false;
struct Witness : Application {
    ~Witness() override { deleted = true; }
};

TEST(FreshProcess, PutsEveryLayerBackAsAtTheStart) {
    // An earlier test in the same program may have left state behind, so the setup below starts
    // from a known point.
    FreshProcess();
    theApp = new Witness;
    mainWindow = reinterpret_cast<platform::WindowHandle>(&deleted);
    keyList.up.keyCode = 99;
    framePump.OnStartTimer();
    installDir = "/opt/game/";
    tempDir = "/tmp/x/";
    ASSERT_TRUE(Create(characterImages[3], 4, 4, PixelFormat::Rgb565));
    ASSERT_TRUE(Create(uiImages[22], 4, 4, PixelFormat::Rgb565));
    musicEnabled = soundEnabled = false;
    voicePool.Open(2, 1, 16, 22050);
    // Without an open voice here, the later check for a count of 0 would pass even if the reset
    // did nothing.
    ASSERT_GT(voicePool.count, 0);
    soundBank[7] = std::make_unique<SoundClip>();
    // Rgb555 is chosen because the reset must bring back Rgb565; the same format here would hide a
    // missing reset.
    ASSERT_TRUE(CreateBackBuffer(PixelFormat::Rgb555));
    ViewOrigin = {3, 4};
    DisplayActive = false;
    Presenter = PresentDirect;
    headless::SetTicks(5000);

    FreshProcess();
    EXPECT_TRUE(deleted);
    EXPECT_EQ(theApp, nullptr);
    EXPECT_EQ(mainWindow, nullptr);
    EXPECT_EQ(keyList.up.keyCode, platform::KeyList{}.up.keyCode);
    EXPECT_FALSE(framePump.frameLoopRunning);
    EXPECT_TRUE(installDir.empty() && tempDir.empty());
    EXPECT_FALSE(characterImages[3].HasPixels());
    EXPECT_FALSE(uiImages[22].HasPixels());
    EXPECT_TRUE(musicEnabled && soundEnabled);
    EXPECT_EQ(voicePool.count, 0);
    EXPECT_EQ(soundBank[7], nullptr);
    EXPECT_FALSE(BackBuffer.HasPixels());
    EXPECT_EQ(BackBuffer.format, PixelFormat::Rgb565);
    EXPECT_EQ(ViewOrigin.x, 0);
    EXPECT_EQ(ViewOrigin.y, 0);
    EXPECT_TRUE(DisplayActive);
    EXPECT_EQ(Presenter, PresentPortrait);
    EXPECT_EQ(platform::TickCount(), 0u);
}

// At namespace scope because EXPECT_FATAL_FAILURE runs its statement in a separate static
// function, which cannot use the test's local variables.
bool soundSwitch = true;

// The case of a test that turns a switch off around an assertion that fails.
TEST(ScopedValue, PutsTheValueBackWhenAFailedAssertionEndsTheTest) {
    // The failed ASSERT_TRUE returns from the function that wraps the block, which destroys the
    // guard on the way out. The macro takes that failure as expected if its text contains
    // "switched off".
    EXPECT_FATAL_FAILURE(
        {
            const ScopedValue off(soundSwitch, false);
            ASSERT_TRUE(soundSwitch) << "switched off";
        },
        "switched off");
    EXPECT_TRUE(soundSwitch);
}

}  // namespace
}  // namespace bonko::test
