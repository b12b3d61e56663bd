// The captions' words by slot (from the voices' own table), their fit on the screen, and the
// overlay: nothing touched while there is nothing to show, the game's pixels back after Undo, and
// a caption's time on screen.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "audio/sound_bank.h"
#include "game/assets.h"
#include "game/captions.h"
#include "game/overlay.h"
#include "game/process.h"
#include "graphics/screen.h"
#include "tests/support/fresh_process.h"

namespace bonko {
namespace {

class CaptionsTest : public test::FreshProcessTest {};

TEST_F(CaptionsTest, EachSlotIsCaptionedWithItsSpeakerAndWords) {
    struct Case {
        int slot;
        const char* caption;
    };
    const Case cases[] = {
        {assets::GetBackToWork, "Boss: Get back to work!"},
        {assets::CoffeeRun, "Coworker: Coffee run!"},
        {assets::Hi, "HR: Hi there!"},
        {assets::YourFired, "CEO: You're fired!"},
        {assets::Promotion, "[promotion]"},
        {assets::Demotion, "[demotion]"},
        {assets::Tick, ""},  // effects that say nothing
        {assets::Stapler, ""},
        {-1, ""},
        {assets::kSoundSlots, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slot);
        EXPECT_EQ(CaptionForSlot(c.slot), c.caption);
    }
}

// Every clip but the two effects says something, and every caption fits the strip with room on
// both sides.
TEST_F(CaptionsTest, EveryVoiceHasACaptionThatFitsTheScreen) {
    for (const assets::SoundMember& m : assets::kSoundMembers) {
        SCOPED_TRACE(std::string(m.name));
        const std::string caption = CaptionForSlot(m.slot);
        if (m.slot == assets::Tick || m.slot == assets::Stapler) continue;
        EXPECT_FALSE(caption.empty());
        EXPECT_LE(CaptionTextWidth(caption), kScreenWidth - 8);
    }
}

TEST_F(CaptionsTest, TextIsDrawnClippedAndUnknownCharactersAsQuestionMarks) {
    EXPECT_EQ(CaptionTextWidth("\x01\xff"), CaptionTextWidth("??"));
    EXPECT_GT(CaptionTextWidth("W"), CaptionTextWidth("i"));
    Surface s;
    ASSERT_TRUE(Create(s, 20, 10, PixelFormat::Rgb565));
    std::memset(s.pixels, 0, size_t(s.stride) * size_t(s.height));
    // Half off every edge: nothing is written outside the surface (ASan holds it to that).
    DrawCaptionText(s, -6, -5, "Hey!", Rgb{255, 255, 255});
    DrawCaptionText(s, 14, 4, "Hey!", Rgb{255, 255, 255});
    bool any = false;
    for (int i = 0; i < s.stride * s.height; ++i)
        any = any || s.pixels[i] != 0;
    EXPECT_TRUE(any);
}

class OverlayTest : public test::FreshProcessTest {
  protected:
    void SetUp() override {
        FreshProcessTest::SetUp();
        ASSERT_TRUE(Create(frame, kScreenWidth, kScreenHeight, PixelFormat::Rgb565));
        for (int i = 0; i < frame.stride * frame.height; ++i)
            frame.pixels[i] = uint8_t(i * 7);
        original.assign(frame.pixels, frame.pixels + frame.stride * frame.height);
    }
    bool Unchanged() const { return std::memcmp(frame.pixels, original.data(), original.size()) == 0; }
    void Say(int slot) {
        ++gameProcess.voiceCue.count;
        gameProcess.voiceCue.slot = slot;
    }
    Surface frame;
    std::vector<uint8_t> original;
};

TEST_F(OverlayTest, WithCaptionsOffAndNoTapsNoPixelChanges) {
    Overlay overlay;
    Say(assets::GetBackToWork);
    overlay.Advance(20);
    EXPECT_EQ(overlay.caption(), "Boss: Get back to work!");  // followed, but not shown
    overlay.Undo(frame);
    overlay.Draw(frame, 0, 0);
    EXPECT_TRUE(Unchanged());
}

TEST_F(OverlayTest, UndoPutsBackWhatTheCaptionAndTheTapsCovered) {
    gameProcess.captionsShown = true;
    Overlay overlay;
    Say(assets::Hi);
    overlay.MarkTap(2, 2);      // a ring cut by the screen's corner
    overlay.MarkTap(120, 310);  // over the caption strip
    overlay.Advance(20);
    overlay.Draw(frame, 0, 0);
    EXPECT_FALSE(Unchanged());
    const uint8_t* row = frame.pixels + size_t(frame.stride) * (kCaptionTop + 1);
    EXPECT_NE(std::memcmp(row, original.data() + size_t(frame.stride) * (kCaptionTop + 1), frame.stride), 0);
    // Above the strip and away from the taps the game's pixels are as they were.
    EXPECT_EQ(std::memcmp(frame.pixels + frame.stride * 100, original.data() + frame.stride * 100,
                          frame.stride * 100),
              0);
    overlay.Undo(frame);
    EXPECT_TRUE(Unchanged());
}

TEST_F(OverlayTest, ACaptionStaysForTheClipOrTheLeastTimeAndTapMarksFade) {
    gameProcess.captionsShown = true;
    // A clip of 3 seconds: 3 x 44 100 bytes at 44 100 bytes a second.
    auto clip = std::make_unique<SoundClip>();
    clip->loaded = true;
    clip->format.avgBytesPerSec = 44100;
    clip->length = 3 * 44100;
    soundBank[size_t(assets::Vacations)] = std::move(clip);
    struct Case {
        int slot;
        int32_t shownMs;
    };
    for (const Case c : {Case{assets::Vacations, 3000}, Case{assets::Hi, kCaptionLeastMs}}) {
        SCOPED_TRACE(c.slot);
        Overlay overlay;
        Say(c.slot);
        overlay.Advance(0);
        overlay.Advance(c.shownMs - 1);
        EXPECT_FALSE(overlay.caption().empty());
        overlay.Advance(1);
        EXPECT_TRUE(overlay.caption().empty());
    }
    gameProcess.captionsShown = false;  // the marks alone
    Overlay overlay;
    overlay.MarkTap(100, 100);
    overlay.Advance(kTapMarkMs - 1);
    overlay.Draw(frame, 0, 0);
    EXPECT_FALSE(Unchanged());
    overlay.Undo(frame);
    overlay.Advance(1);
    overlay.Draw(frame, 0, 0);
    EXPECT_TRUE(Unchanged());
}

// A later line replaces the one on screen, and the effects that say nothing leave it standing.
TEST_F(OverlayTest, TheLatestLineIsShown) {
    Overlay overlay;
    Say(assets::Hi);
    overlay.Advance(10);
    Say(assets::Tick);
    overlay.Advance(10);
    EXPECT_EQ(overlay.caption(), "HR: Hi there!");
    Say(assets::Super);
    overlay.Advance(10);
    EXPECT_EQ(overlay.caption(), "HR: Super!");
}

}  // namespace
}  // namespace bonko
