// The entry sequence through the real window procedure and message loop: a tiny game driven by a
// script of frames, a tap, keys and the accelerators; the second instance; the starts that fail
// before the window exists.
#include "shell/entry.h"

#include <gtest/gtest.h>

#include <functional>

#include "tests/shell/window_fixture.h"

namespace bonko {
namespace {

using namespace platform;
using headless::DriverAction;
using headless::DriverReason;
using test::journal;
using test::TestGame;

using Calls = std::vector<std::string>;
using Events = std::vector<InputEvent>;

// A script as the simulator runs one: each step either ends the driver's call (a frame) or goes
// straight on to the next step (input for that frame). At the end the driver stops the loop.
using Step = std::function<bool()>;
DriverAction RunScript(std::vector<Step>& steps, size_t& next) {
    while (next < steps.size())
        if (steps[next++]()) return DriverAction::Deliver;
    return DriverAction::Stop;
}
Step Frame(uint32_t ms) {
    return [ms] {
        headless::AdvanceTicks(ms);
        InvalidateWindow(mainWindow);
        return true;
    };
}
Step Tap(int16_t x, int16_t y) {
    return [x, y] {
        PostMessage(mainWindow, kMsgStylusDown, 0, PackPoint(x, y));
        PostMessage(mainWindow, kMsgStylusUp, 0, PackPoint(x, y));
        return false;
    };
}
Step Press(uint16_t key, bool ctrl = false, bool release = true) {
    return [=] {
        PostMessage(mainWindow, kMsgKeyDown, key, ctrl ? kKeyCtrlDown : 0);
        if (release) PostMessage(mainWindow, kMsgKeyUp, key, ctrl ? kKeyCtrlDown : 0);
        return false;
    };
}
Step Deliver() {
    return [] { return true; };
}

class Entry : public test::ShellTest {
  protected:
    EntryServices Services(Application* (*create)()) {
        EntryServices services;
        services.createApp = create;
        services.settingsOf = test::BindTestGame;
        services.installSearch = search_;
        return services;
    }
    static Application* MakeGame() {
        auto* game = new TestGame;
        game->scoreAfterUpdate = 1234;
        return game;
    }
};

TEST_F(Entry, AScriptDrivesTheGameThroughTheRealLoopToItsEnd) {
    MakeSettingsKey();
    {
        platform::SettingsKey key;
        ASSERT_TRUE(key.Open(kSettingsKey, platform::KeyAccess::Write));
        const uint8_t score[4] = {77, 0, 0, 0};
        ASSERT_TRUE(key.Write("HighScore", platform::kSettingsNumber, score, 4));
    }
    std::vector<Step> steps = {
        Frame(0),
        Frame(16),
        Frame(16),
        Frame(16),
        Frame(16),  // 64 ms: the start timer fired at 50
        Tap(10, 20),
        Frame(16),  // both reach the next frame
        Press(0xC1),
        Frame(16),  // button A
        Press('A', true, false),
        Press('A'),
        Frame(16),  // Ctrl+A: About; a plain A: nothing
        Press('Q', true, false),
        Deliver(),  // Ctrl+Q: the end
    };
    size_t next = 0;
    headless::SetWindowDriver([&](DriverReason) { return RunScript(steps, next); });

    EXPECT_EQ(RunEntry(Services(MakeGame), 1), 0);
    EXPECT_EQ(next, steps.size());
    EXPECT_EQ(journal.highScoreAtInit, 77);  // the settings were loaded before init
    EXPECT_EQ(journal.elapsed, (std::vector<int32_t>{0, 16, 16, 16, 16, 16, 16, 16}));
    ASSERT_EQ(journal.inputs.size(), 8u);
    EXPECT_EQ(journal.inputs[5], (Events{{PenDown, 80, 10, 20}, {PenUp, 80, 10, 20}}));
    EXPECT_EQ(journal.inputs[6], (Events{{APress, 96, 0, 0}, {ARelease, 96, 0, 0}}));
    EXPECT_EQ(journal.inputs[7], Events{});
    ASSERT_EQ(headless::MessageBoxes().size(), 1u);
    EXPECT_EQ(headless::MessageBoxes()[0].caption, "About BONKO");
    EXPECT_EQ(journal.calls.back(), "deleted");
    EXPECT_EQ(journal.calls[journal.calls.size() - 2], "shutdown");
    EXPECT_EQ(StoredNumber("HighScore"), 1234);
    EXPECT_EQ(theApp, nullptr);
    EXPECT_FALSE(headless::Counters().displayOpen);
}

TEST_F(Entry, ASecondInstanceRaisesTheFirstAndEndsWithSuccessHavingMadeNothing) {
    headless::SetOtherInstanceRunning(true);
    EXPECT_EQ(RunEntry(Services(MakeGame), 1), kExitOk);
    EXPECT_EQ(headless::RaiseRequests(), 1);
    EXPECT_EQ(journal.calls, (Calls{"deleted"}));
    EXPECT_EQ(headless::Counters().opens, 0);
    EXPECT_EQ(mainWindow, nullptr);
    EXPECT_EQ(theApp, nullptr);
}

// The first runs on another display: nothing comes to the front, so the start is refused, and
// says so in its exit status.
TEST_F(Entry, ASecondInstanceRefusedByTheFirstOnAnotherDisplayEndsWithAnError) {
    headless::SetOtherInstanceRunning(true, true);
    EXPECT_EQ(RunEntry(Services(MakeGame), 1), kExitOtherDisplay);
    EXPECT_EQ(headless::RaiseRequests(), 1);
    EXPECT_EQ(journal.calls, (Calls{"deleted"}));
    EXPECT_EQ(mainWindow, nullptr);
}

TEST_F(Entry, StartsThatFailBeforeTheDisplayReportAnError) {
    headless::FailWindowCreation(true);
    EXPECT_EQ(RunEntry(Services(MakeGame), 1), kExitNoWindow);
    EXPECT_EQ(journal.calls, (Calls{"deleted"}));
    EXPECT_EQ(headless::Counters().opens, 0);
    EXPECT_EQ(theApp, nullptr);

    installDir.clear();
    EXPECT_EQ(RunEntry(Services([]() -> Application* { return nullptr; }), 1), kExitNoApplication);
    EXPECT_TRUE(installDir.empty());  // no settings were loaded
}

}  // namespace
}  // namespace bonko
