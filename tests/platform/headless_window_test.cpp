// The headless window: the rule suite's backend hooks, exact timing at the virtual clock, the
// script driver inside GetMessage, the bounded pump, and the stand-in for another instance.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/headless/headless.h"
#include "platform/window.h"
#include "tests/platform/window_backend.h"

namespace bonko {

void test::UseWindowBackend() {
    headless::Reset();
}
void test::LetTimePass(uint32_t ms) {
    headless::AdvanceTicks(ms);
}

namespace {

using namespace platform;
using headless::DriverAction;
using headless::DriverReason;

constexpr uint32_t kUser = 0x400;

// What the procedure saw, one word per message: "paint@16", "timer1@50", "user7@16".
std::vector<std::string> seen;

std::string At(std::string word) {
    word += '@';
    word += std::to_string(TickCount());
    return word;
}

intptr_t LoggingProc(WindowHandle window, uint32_t message, uintptr_t first, intptr_t second) {
    if (message == kMsgPaint) seen.push_back(At("paint"));
    if (message == kMsgTimer) seen.push_back(At("timer" + std::to_string(first)));
    if (message == kUser) seen.push_back(At("user" + std::to_string(first)));
    return DefWindowProc(window, message, first, second);
}

class HeadlessWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        headless::Reset();
        seen.clear();
        window = CreateMainWindow("Headless", "Headless", LoggingProc, 240, 320);
        ASSERT_NE(window, nullptr);
    }
    void TearDown() override { headless::Reset(); }

    // Runs a message loop like the shell's until GetMessage says stop; returns the exit code.
    int Loop(int limit = 100) {
        Message m;
        while (limit-- > 0 && GetMessage(m))
            DispatchMessage(m);
        EXPECT_GT(limit, -1) << "the loop did not end";
        return int(m.first);
    }

    // Dispatches the first paint of the new window and forgets it.
    void Settle() {
        headless::DispatchPending(10);
        seen.clear();
    }

    WindowHandle window = nullptr;
};

using Log = std::vector<std::string>;

TEST_F(HeadlessWindow, TimersFollowTheVirtualClockToTheMillisecondAcrossItsWrap) {
    Settle();
    headless::SetTicks(0xFFFFFFF0u);
    SetTimer(window, 1, 50);
    headless::AdvanceTicks(49);
    EXPECT_EQ(headless::DispatchPending(10), 0u);
    headless::AdvanceTicks(1);
    EXPECT_EQ(headless::DispatchPending(10), 1u);
    EXPECT_EQ(seen, (Log{"timer1@34"}));

    // Setting it again counts its interval from then.
    headless::AdvanceTicks(40);
    SetTimer(window, 1, 50);
    headless::AdvanceTicks(49);
    EXPECT_EQ(headless::DispatchPending(10), 0u);
    headless::AdvanceTicks(1);
    EXPECT_EQ(headless::DispatchPending(10), 1u);
}

TEST_F(HeadlessWindow, WithoutADriverTheClockJumpsToTheNextTimerAndAnEmptyQueueEndsTheLoop) {
    headless::SetTicks(100);
    SetTimer(window, 1, 50);
    Message m;
    ASSERT_TRUE(GetMessage(m));
    EXPECT_EQ(m.message, kMsgPaint);
    ASSERT_TRUE(GetMessage(m));
    EXPECT_EQ(m.message, kMsgTimer);
    EXPECT_EQ(TickCount(), 150u);
    KillTimer(window, 1);
    EXPECT_FALSE(GetMessage(m));
    EXPECT_EQ(m.first, uintptr_t(headless::kLoopStoppedExitCode));
}

TEST_F(HeadlessWindow, TheDriverPreparesEachPaintAndIsAskedWhenNothingIsDue) {
    SetTimer(window, 1, 50);
    std::vector<std::string> calls;
    int step = 0;
    headless::SetWindowDriver([&](DriverReason why) {
        calls.push_back(At(why == DriverReason::Paint ? "paint" : "idle"));
        switch (step++) {
            case 0:  // the first paint, at once
                return DriverAction::Deliver;
            case 1:  // nothing due: a frame 30 ms on, with two messages for it
                headless::AdvanceTicks(30);
                PostMessage(window, kUser, 1, 0);
                PostMessage(window, kUser, 2, 0);
                InvalidateWindow(window);
                return DriverAction::Deliver;
            case 2:  // past the timer: it comes before the paint let through
                headless::AdvanceTicks(30);
                InvalidateWindow(window);
                return DriverAction::Deliver;
            default:
                return DriverAction::Stop;
        }
    });
    EXPECT_EQ(Loop(), headless::kLoopStoppedExitCode);
    EXPECT_EQ(calls, (Log{"paint@0", "idle@0", "idle@30", "idle@60"}));
    EXPECT_EQ(seen, (Log{"paint@0", "user1@30", "user2@30", "paint@30", "timer1@60", "paint@60"}));

    // Stop removed the driver: the next loop runs by the rules alone.
    InvalidateWindow(window);
    KillTimer(window, 1);
    seen.clear();
    EXPECT_EQ(Loop(), headless::kLoopStoppedExitCode);
    EXPECT_EQ(seen, (Log{"paint@60"}));
}

TEST_F(HeadlessWindow, ADriverThatLeavesNothingDueLetsTheClockJumpToTheNextTimer) {
    Settle();
    SetTimer(window, 1, 50);
    int calls = 0;
    headless::SetWindowDriver(
        [&](DriverReason) { return ++calls < 3 ? DriverAction::Deliver : DriverAction::Stop; });
    EXPECT_EQ(Loop(), headless::kLoopStoppedExitCode);
    EXPECT_EQ(seen, (Log{"timer1@50", "timer1@100"}));
    EXPECT_EQ(calls, 3);
}

TEST_F(HeadlessWindow, DispatchPendingIsBoundedAndStopsBeforeTheQuitMessage) {
    Settle();
    for (uintptr_t i = 0; i < 5; ++i)
        PostMessage(window, kUser, i, 0);
    EXPECT_EQ(headless::DispatchPending(3), 3u);
    PostQuitMessage(4);
    PostMessage(window, kUser, 5, 0);
    EXPECT_EQ(headless::DispatchPending(10), 3u);
    EXPECT_EQ(seen.size(), 6u);
    Message m;
    ASSERT_TRUE(PeekMessage(m));
    EXPECT_EQ(m.message, kMsgQuit);
    EXPECT_EQ(m.first, 4u);
}

TEST_F(HeadlessWindow, AnotherInstanceAndAWindowThatCannotBeMade) {
    EXPECT_FALSE(RaiseExistingInstance("BONKO", "BONKO"));
    headless::SetOtherInstanceRunning(true);
    EXPECT_TRUE(RaiseExistingInstance("BONKO", "BONKO"));
    EXPECT_EQ(headless::RaiseRequests(), 1);

    headless::FailWindowCreation(true);
    EXPECT_EQ(CreateMainWindow("Headless", "Again", LoggingProc, 240, 320), nullptr);

    EXPECT_EQ(headless::ShowStateOf(window), 1);
    ShowWindow(window, 3);
    EXPECT_EQ(headless::ShowStateOf(window), 3);
    headless::Reset();
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(headless::ShowStateOf(window), -1);
    EXPECT_FALSE(RaiseExistingInstance("BONKO", "BONKO"));
}

}  // namespace
}  // namespace bonko
