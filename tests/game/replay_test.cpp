// Reading a recording for a replay (what is play, what ends it, what is refused) and the replay's
// clock (speeds, pause, catching up and its bound).
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "game/replay.h"
#include "platform/keys.h"
#include "platform/window.h"
#include "tests/support/fresh_process.h"

namespace bonko::play {
namespace {

class ReplayReadTest : public test::FreshProcessTest {};

std::optional<Recording> Read(const std::string& text, std::string& error) {
    std::istringstream in(text);
    return ReadRecording(in, error);
}

TEST_F(ReplayReadTest, TheInputsGoWithTheFrameThatHandledThem) {
    std::string error;
    const auto r = Read(
        "# A play recorded by bonko --record\n"
        "start-tick 4242\n"
        "frame 17\n"
        "pen down 46 233\npen up 46 233\nkey 38 down ctrl\n"
        "frame 16\n"
        "print\n"
        "focus lose\nalt down 1 2\ntap 3 4\n"
        "frame 2000\n"
        "pen down 9 9\n",  // handled by no frame: never delivered
        error);
    ASSERT_TRUE(r) << error;
    EXPECT_EQ(r->startTick, 4242u);
    ASSERT_EQ(r->frames.size(), 3u);
    EXPECT_EQ(r->frames[0].ms, 17);
    EXPECT_TRUE(r->frames[0].inputs.empty());
    ASSERT_EQ(r->frames[1].inputs.size(), 3u);
    EXPECT_EQ(r->frames[1].inputs[0].message, platform::kMsgStylusDown);
    EXPECT_EQ(r->frames[1].inputs[0].second, platform::PackPoint(46, 233));
    EXPECT_EQ(r->frames[1].inputs[2].message, platform::kMsgKeyDown);
    EXPECT_EQ(r->frames[1].inputs[2].first, 38u);
    EXPECT_EQ(r->frames[1].inputs[2].second, platform::kKeyCtrlDown);
    const auto& third = r->frames[2].inputs;
    ASSERT_EQ(third.size(), 4u);
    EXPECT_EQ(third[0].message, platform::kMsgKillFocus);
    EXPECT_EQ(third[1].message, platform::kMsgAltStylusDown);
    EXPECT_EQ(third[2].message, platform::kMsgStylusDown);
    EXPECT_EQ(third[3].message, platform::kMsgStylusUp);
    EXPECT_EQ(r->frames[2].ms, 2000);
}

// The play ends where the recorded game's window closed: a quit, or a press of C or Start.
TEST_F(ReplayReadTest, ThePlayEndsWhereTheWindowClosed) {
    for (const std::string end : {"quit", "key c down", "key start down"}) {
        SCOPED_TRACE(end);
        std::string error;
        const auto r = Read("frame 20\n" + end + "\nframe 20\nframe 20\n", error);
        ASSERT_TRUE(r) << error;
        EXPECT_EQ(r->frames.size(), 1u);
    }
    std::string error;
    const auto r = Read("frame 20\nkey c up\nframe 20\n", error);  // a release closes nothing
    ASSERT_TRUE(r);
    EXPECT_EQ(r->frames.size(), 2u);
}

TEST_F(ReplayReadTest, WhatIsNoRecordingIsRefusedWithItsLine) {
    struct Case {
        std::string text, error;
    };
    const Case cases[] = {
        {"frame 20\nautoplay 1000\n", "line 2: 'autoplay' is a command of a bonko-sim script"},
        {"frame 20\nuntil MainMenu\n", "line 2: 'until' is a command"},
        {"frame 20\nrun 100\n", "line 2: 'run' is a command"},
        {"frame 20\ntapkind boss\n", "line 2: 'tapkind'"},
        {"frame 20\nfly away\n", "line 2: "},
        {"frame 20\nkey nosuchkey down\n", "line 2: unknown key 'nosuchkey'"},
        {"frame 20\nstart-tick 5\n", "line 2: start-tick belongs before the first frame"},
        {"# nothing\nprint\n", "no frame"},
        {"", "no frame"},
        {std::string(70000, 'x') + "\n", "line 1: a line longer than"},
        {std::string("frame 20\n\0\x01\xff\n", 13), "line 2: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 40));
        std::string error;
        EXPECT_FALSE(Read(c.text, error));
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    }
}

TEST_F(ReplayReadTest, AFileThatIsNoneIsSaidSo) {
    std::string error;
    EXPECT_FALSE(LoadRecording("/nonexistent/play.sim", error));
    EXPECT_EQ(error, "cannot be read");
    EXPECT_FALSE(LoadRecording("/", error));
    EXPECT_EQ(error, "a directory, not a recording");
}

TEST(ReplayClock, FramesComeAtTheChosenSpeed) {
    struct Case {
        int rightPresses, speed;
        int framesIn100Ms;  // of 20 ms each
    };
    for (const Case c : {Case{0, 1, 5}, Case{1, 2, 10}, Case{2, 4, 20}, Case{3, 1, 5}}) {
        SCOPED_TRACE(c.speed);
        ReplayClock clock;
        for (int i = 0; i < c.rightPresses; ++i)
            clock.NextSpeed();
        EXPECT_EQ(clock.speed(), c.speed);
        int frames = 0;
        for (int paint = 0; paint < 10; ++paint) {  // ten paints 10 ms apart
            clock.Pass(10, 20);
            while (clock.Take(20))
                ++frames;
        }
        EXPECT_EQ(frames, c.framesIn100Ms);
    }
}

TEST(ReplayClock, PausedNothingIsOwedAndABacklogIsBounded) {
    ReplayClock clock;
    clock.TogglePause();
    EXPECT_TRUE(clock.paused());
    clock.Pass(5000, 20);
    EXPECT_FALSE(clock.Take(0));
    clock.TogglePause();
    EXPECT_FALSE(clock.Take(20));  // the pause owes nothing afterwards

    // A machine that stalled for ten seconds catches up a quarter second, not ten.
    clock.Pass(10000, 20);
    int frames = 0;
    while (clock.Take(20))
        ++frames;
    EXPECT_EQ(frames, (20 + ReplayClock::kMostBehindMs) / 20);

    // A frame longer than the bound (the loading screen's pause) is still waited out.
    clock.Pass(1000, 2100);
    EXPECT_FALSE(clock.Take(2100));
    clock.Pass(1100, 2100);
    EXPECT_TRUE(clock.Take(2100));
}

}  // namespace
}  // namespace bonko::play
