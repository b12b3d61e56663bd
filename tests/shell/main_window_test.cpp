// The main window: its start, the messages by number, the key mapping, focus, the frame loop,
// the commands, the destroy handling, and the start failures that end the process.
#include <gtest/gtest.h>

#include "tests/shell/window_fixture.h"

namespace bonko {
namespace {

using namespace platform;
using test::Game;
using test::journal;
using test::Queued;
using test::TestGame;

using Calls = std::vector<std::string>;
using Events = std::vector<InputEvent>;

// The headless backend's buttons (see GetDefaultKeys there).
constexpr uint16_t kUp = 0x26, kDown = 0x28, kLeft = 0x25, kRight = 0x27;
constexpr uint16_t kA = 0xC1, kB = 0xC2, kC = 0xC3, kStart = 0xC4;

// Nothing is added to the shared fixture. Two ways in matter below: Send has its effect before it
// returns, while Post leaves the message in the queue until DispatchPending or PeekMessage takes
// it out.
class MainWindow : public test::ShellTest {};

TEST_F(MainWindow, StartTakesDisplayAndInputInitsTheGameAndShowsTheWindow) {
    headless::SetTicks(1000);
    // The 5 is the show state, which has to come back unchanged from ShowStateOf below.
    Start(new TestGame, 5);
    EXPECT_NE(mainWindow, nullptr);
    EXPECT_TRUE(headless::Counters().displayOpen);
    EXPECT_TRUE(headless::Counters().inputOpen);
    EXPECT_EQ(keyList.a.keyCode, int16_t(kA));
    EXPECT_EQ(keyList.start.keyCode, int16_t(kStart));
    EXPECT_EQ(BackBuffer.width, 240);
    EXPECT_EQ(BackBuffer.height, 320);
    EXPECT_EQ(headless::ShowStateOf(mainWindow), 5);
    EXPECT_EQ(journal.calls, (Calls{"init"}));
    EXPECT_EQ(framePump.lastFrameTick, 1000u);  // from the window's creation

    // The first paint is the first message; the next waits for the start timer.
    headless::AdvanceTicks(7);
    // Ten is only an upper limit. One message comes back because a paint before the start timer
    // does not ask for another; the elapsed time is 1007 - 1000 = 7.
    EXPECT_EQ(headless::DispatchPending(10), 1u);
    EXPECT_EQ(journal.calls, (Calls{"init", "update", "render"}));
    EXPECT_EQ(journal.elapsed, (std::vector<int32_t>{7}));
}

TEST_F(MainWindow, TheGamesPixelFormatComesFromTheDisplayBeforeInit) {
    struct Case {
        uint32_t flags;
        int32_t bitsPerPixel;
        PixelFormat format;
    };
    for (const Case& c : {Case{0x0180, 24, PixelFormat::Rgb888}, Case{0x0200, 16, PixelFormat::Rgb444},
                          Case{0x0040, 16, PixelFormat::Rgb555}, Case{0x0000, 16, PixelFormat::Rgb565}}) {
        Restart();
        // The row length follows from the depth: 24 bits make 3 bytes a pixel and 720 bytes a row,
        // 16 bits make 2 and 480.
        const int32_t bytes = c.bitsPerPixel / 8;
        headless::ConfigureDisplay({240, 320, bytes, 240 * bytes, c.bitsPerPixel, c.flags});
        Start();
        // This is the format the game saw inside init, so it fails if the back buffer gets its
        // format only afterwards; the next check alone would not notice that.
        EXPECT_EQ(journal.formatAtInit, c.format) << std::hex << c.flags;
        EXPECT_EQ(BackBuffer.format, c.format) << std::hex << c.flags;
    }
}

TEST_F(MainWindow, OneFrameBeforeTheStartTimerThenFramesWithoutEnd) {
    Start();
    headless::DispatchPending(10);
    headless::AdvanceTicks(20);
    EXPECT_EQ(headless::DispatchPending(10), 0u);  // nothing asks for a paint yet
    InvalidateWindow(mainWindow);                  // an exposure
    EXPECT_EQ(headless::DispatchPending(10), 1u);
    EXPECT_FALSE(framePump.frameLoopRunning);

    headless::AdvanceTicks(30);                   // 50 ms after creation
    // From here on the limit is what ends the call, as each paint asks for the next. One of the
    // five messages is the timer, so four paints add 30, 0, 0, 0 to the earlier 0 and 20.
    EXPECT_EQ(headless::DispatchPending(5), 5u);  // the timer, then paint after paint
    EXPECT_TRUE(framePump.frameLoopRunning);
    EXPECT_EQ(journal.elapsed, (std::vector<int32_t>{0, 20, 30, 0, 0, 0}));

    // The timer fired once: 100 ms later the next message is still a paint.
    headless::AdvanceTicks(100);
    Message m;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(PeekMessage(m));
        EXPECT_EQ(m.message, kMsgPaint);
        DispatchMessage(m);
    }
}

TEST_F(MainWindow, StylusAndKeyMessagesByNumberBecomeEvents) {
    // A row is a message number with its two arguments, then the event it must leave in the queue.
    // For keys the first argument is the code; for the stylus the second is the packed point.
    struct Case {
        uint32_t message;
        uintptr_t first;
        intptr_t second;
        uint32_t code;  // 0: no event
        int16_t x, y;
    };
    // A packed point has x in the low 16 bits and y in the next 16. 0xFFFF0005 gives x 5 and y
    // 0xFFFF, which is -1 signed; 0x70014000A loses its leading 7 and leaves 0x0014000A, so 10 and
    // 20. C and Start appear only as releases, because their press ends the program.
    const Case cases[] = {
        {513, 0, PackPoint(10, 300), PenDown, 10, 300},
        {514, 0, PackPoint(239, 0), PenUp, 239, 0},
        {516, 0, PackPoint(1, 2), AltPenDown, 1, 2},
        {517, 0, PackPoint(3, 4), AltPenUp, 3, 4},
        {513, 0, intptr_t(0xFFFF0005), PenDown, 5, -1},       // high half signed
        {513, 0, intptr_t(0x70014000Aull), PenDown, 10, 20},  // only the low 32 bits count
        {512, 0, PackPoint(5, 5), 0, 0, 0},                   // moves are not handled
        {256, kUp, 0, UpPress, 0, 0},
        {257, kUp, 0, UpRelease, 0, 0},
        {256, kDown, 0, DownPress, 0, 0},
        {257, kDown, 0, DownRelease, 0, 0},
        {256, kLeft, 0, LeftPress, 0, 0},
        {257, kLeft, 0, LeftRelease, 0, 0},
        {256, kRight, 0, RightPress, 0, 0},
        {257, kRight, 0, RightRelease, 0, 0},
        {256, kA, 0, APress, 0, 0},
        {257, kA, 0, ARelease, 0, 0},
        {256, kB, 0, BPress, 0, 0},
        {257, kB, 0, BRelease, 0, 0},
        {257, kC, 0, CRelease, 0, 0},
        {257, kStart, 0, StartRelease, 0, 0},
        {256, 13, 0, EnterPress, 0, 0},
        {257, 13, 0, EnterRelease, 0, 0},
        {256, 0x30000 | kUp, 0, UpPress, 0, 0},  // the key code is the low 16 bits
        {256, 'A', kKeyCtrlDown, 0, 0, 0},       // not a button; accelerators are the loop's
        {257, 14, 0, 0, 0, 0},
    };
    Start();
    // The clock stands still from here, so every event must carry the stamp 4321.
    headless::SetTicks(4321);
    for (const Case& c : cases) {
        // No frame runs in this loop to empty the queue, so without this an event of the previous
        // row would be compared too.
        theApp->inputQueue.clear();
        EXPECT_EQ(Send(c.message, c.first, c.second), 0);
        const Events expected = c.code ? Events{{c.code, 4321, c.x, c.y}} : Events{};
        EXPECT_EQ(Queued(), expected) << c.message << " " << std::hex << c.first << " " << c.second;
    }
}

TEST_F(MainWindow, KeysMatchTheListInOrderAsSigned16BitCodes) {
    struct Case {
        // A pointer to member lets a row give one button a new code while the others keep their
        // defaults.
        platform::KeyEntry platform::KeyList::*entry;
        int16_t code;
        uintptr_t sent;
        uint32_t expected;
    };
    // In the first row both A and Return answer to 13, in the second both Left and Right to 0x25;
    // the earlier in matching order must win. 0xFFFE is -2 as a signed 16-bit number, and 0x5FFFE
    // becomes the same once its high bits are dropped.
    const Case cases[] = {
        {&platform::KeyList::a, 13, 13, APress},               // A comes before Return
        {&platform::KeyList::right, kLeft, kLeft, LeftPress},  // first match wins
        {&platform::KeyList::b, -2, 0xFFFE, BPress},           // compared signed, both sides
        {&platform::KeyList::b, -2, 0x5FFFE, BPress},          // ... from the low 16 bits
        {&platform::KeyList::down, int16_t(0x8000), 0x8000, DownPress},
    };
    Start();
    const platform::KeyList defaults = keyList;
    for (const Case& c : cases) {
        // Starting from the defaults keeps the changes of earlier rows out: an A still set to 13,
        // for example.
        keyList = defaults;
        (keyList.*c.entry).keyCode = c.code;
        theApp->inputQueue.clear();
        Send(kMsgKeyDown, c.sent);
        ASSERT_EQ(Queued().size(), 1u) << std::hex << c.sent;
        EXPECT_EQ(Queued()[0].code, c.expected) << std::hex << c.sent;
    }
}

TEST_F(MainWindow, EveryAutoRepeatIsAPress) {
    Start();
    for (int i = 0; i < 3; ++i)
        Post(kMsgKeyDown, kA);
    Post(kMsgKeyUp, kA);
    // Posted messages go ahead of the waiting first paint, so the queue already holds all four
    // events when the one frame runs.
    headless::DispatchPending(10);
    ASSERT_EQ(journal.inputs.size(), 1u);  // all four reached the first frame
    std::vector<uint32_t> codes;
    for (const InputEvent& e : journal.inputs[0])
        codes.push_back(e.code);
    EXPECT_EQ(codes, (std::vector<uint32_t>{APress, APress, APress, ARelease}));
}

TEST_F(MainWindow, ButtonsCAndStartEndTheProgramAtOnceWithoutAnEvent) {
    for (uint16_t key : {kC, kStart}) {
        Restart();
        MakeSettingsKey();
        Start();
        Game()->highScore = 4711;
        // This press is queued, but the program ends before a frame can deliver it, which is why
        // no inputs are recorded below.
        Send(kMsgKeyDown, kB);
        Send(kMsgKeyDown, key);
        EXPECT_EQ(theApp, nullptr) << key;
        EXPECT_EQ(mainWindow, nullptr);
        EXPECT_EQ(journal.calls, (Calls{"init", "shutdown", "deleted"}));
        EXPECT_TRUE(journal.inputs.empty());
        EXPECT_EQ(StoredNumber("HighScore"), 4711);
        EXPECT_EQ(PendingQuit(), 0);
    }
    // Without a game nothing happens at all.
    Restart();
    Start();
    TestGame* game = Game();
    theApp = nullptr;
    Send(kMsgKeyDown, kC);
    EXPECT_TRUE(IsWindow(mainWindow));
    // Only the pointer was taken away and the game still exists, so it is handed back before the
    // local copy goes out of scope.
    theApp = game;
}

TEST_F(MainWindow, DestroyHandlingSavesShutsDownDeletesAndPostsQuit) {
    MakeSettingsKey();
    Start();
    Game()->highScore = 1234;
    Game()->musicEnabled = false;
    // Posted rather than sent, the command waits in the queue together with the first paint and is
    // taken before it.
    Post(kMsgCommand, kCommandExit);
    headless::DispatchPending(10);
    EXPECT_EQ(journal.calls, (Calls{"init", "shutdown", "deleted"}));  // before the first paint
    EXPECT_EQ(theApp, nullptr);
    EXPECT_EQ(mainWindow, nullptr);
    EXPECT_EQ(StoredNumber("HighScore"), 1234);
    // The whole stored value is compared, so no other flag may be set with the music one.
    EXPECT_EQ(StoredNumber("Flags"), int64_t(MusicOffFlag));
    EXPECT_FALSE(headless::Counters().displayOpen);
    EXPECT_FALSE(headless::Counters().inputOpen);
    EXPECT_EQ(PendingQuit(), 0);
}

TEST_F(MainWindow, TheQuitButtonsRequestEndsTheProgramAfterItsFrame) {
    MakeSettingsKey();
    auto* game = new TestGame;
    // The request is made during update, yet render still follows: the exit is a posted command,
    // handled only once the paint is done.
    game->quitInUpdate = true;
    Start(game);
    EXPECT_EQ(headless::DispatchPending(10), 2u);  // the paint, then the posted exit command
    EXPECT_EQ(journal.calls, (Calls{"init", "update", "render", "shutdown", "deleted"}));
    EXPECT_EQ(PendingQuit(), 0);
}

TEST_F(MainWindow, CommandCloseDeactivatesThenClosesAndAboutShowsTheBox) {
    MakeSettingsKey();
    Start();
    headless::DispatchPending(10);

    Send(kMsgCommand, 40003);
    ASSERT_EQ(headless::MessageBoxes().size(), 1u);
    EXPECT_EQ(headless::MessageBoxes()[0].caption, "About BONKO");
    // Searching backwards from position 0 can match only at the start, so this is a test for a
    // prefix.
    EXPECT_EQ(headless::MessageBoxes()[0].text.rfind("BONKO Version " BONKO_VERSION "\n", 0), 0u);
    // The sizeof counts the closing null as well, so at least two characters must follow the
    // version line.
    EXPECT_GT(headless::MessageBoxes()[0].text.size(), sizeof "BONKO Version " BONKO_VERSION "\n");
    Send(kMsgCommand, 40001);  // the menu bar's own button: default handling, nothing
    EXPECT_TRUE(IsWindow(mainWindow));

    // Counted beforehand, since only the one resume caused by the close command is of interest.
    const int resumes = headless::Counters().resumes;
    Game()->highScore = 99;
    // The accelerator mark is combined with the command number, so the handler must pick the
    // number out rather than compare the whole value.
    Send(kMsgCommand, kFromAccelerator | 1);
    EXPECT_EQ(headless::Counters().resumes, resumes + 1);  // the activate message came first
    EXPECT_EQ(theApp, nullptr);
    EXPECT_EQ(StoredNumber("HighScore"), 99);
    EXPECT_EQ(PendingQuit(), 0);
}

TEST_F(MainWindow, LosingTheForegroundStopsDrawingButNotTheGame) {
    struct Case {
        uint32_t lose, regain;
    };
    // Each pair is a message that takes the foreground away and the one that gives it back; both
    // ways must have the same effect.
    for (const Case& c : {Case{8, 7}, Case{1023, 6}}) {
        Restart();
        Start();
        headless::DispatchPending(10);
        Send(c.lose);
        EXPECT_FALSE(DisplayActive) << c.lose;
        EXPECT_FALSE(headless::Counters().inputOpen);
        EXPECT_TRUE(headless::Counters().suspended);
        // The start timer has not fired, so a paint comes only when asked for. This one must add
        // an update without a render.
        InvalidateWindow(mainWindow);
        headless::DispatchPending(10);
        EXPECT_EQ(journal.calls, (Calls{"init", "update", "render", "update"})) << c.lose;

        Send(c.regain, kActive);
        EXPECT_TRUE(DisplayActive) << c.regain;
        EXPECT_TRUE(headless::Counters().inputOpen);
        EXPECT_FALSE(headless::Counters().suspended);
        InvalidateWindow(mainWindow);
        headless::DispatchPending(10);
        EXPECT_EQ(journal.calls.back(), "render") << c.regain;
    }
}

TEST_F(MainWindow, UnhandledMessagesChangeNothing) {
    Start();
    for (uint32_t message : {26u, 512u, 0x400u}) {
        EXPECT_EQ(Send(message, 1, 2), 0);
        EXPECT_TRUE(IsWindow(mainWindow));
        EXPECT_TRUE(Queued().empty());
        // A message mistaken for a loss of the foreground would have cleared this.
        EXPECT_TRUE(DisplayActive);
    }
}

TEST_F(MainWindow, InputRefusedOnReturnToTheForegroundEndsTheProcess) {
    Start();
    Send(kMsgKillFocus);
    // Set only now, because Start opens the input itself and would already have failed. The lost
    // focus closed it, so regaining focus has to open it again.
    headless::FailOpenInput(true);
    headless::SetMessageBoxEcho(true);
    // The statement runs in a child process, so the exit does not end the test run. The pattern is
    // matched against the child's standard error, which is why the message box echo is turned on
    // first.
    EXPECT_EXIT(Send(kMsgSetFocus), ::testing::ExitedWithCode(kExitPlatformRefused),
                "INPUT ERROR!.*Failed to gain input control\\.");
}

TEST_F(MainWindow, AStartThatFailsEndsTheProcessWithAnErrorAndItsMessage) {
    struct Case {
        void (*fail)(bool);
        int code;
        const char* text;
    };
    const Case cases[] = {
        {headless::FailOpenDisplay, kExitPlatformRefused,
         "VIDEO ERROR!.*Failed to gain full screen control\\."},
        {headless::FailSetViewport, kExitPlatformRefused, "VIDEO ERROR!.*Failed to set the viewport\\."},
        {headless::FailOpenInput, kExitPlatformRefused, "INPUT ERROR!.*Failed to gain input control\\."},
    };
    for (const Case& c : cases) {
        // The failure of the previous row must be gone: a display still refused would hide the
        // viewport's message.
        Restart();
        c.fail(true);
        headless::SetMessageBoxEcho(true);
        theApp = new TestGame;
        EXPECT_EXIT(InitWindowAndDisplay(1), ::testing::ExitedWithCode(c.code), c.text);
        // The exit happened in the child only; in this process the game is still alive and has to
        // be deleted here.
        delete theApp;
        theApp = nullptr;
    }
    // A display whose format flags and depth disagree cannot be presented: the video error.
    Restart();
    headless::SetMessageBoxEcho(true);
    // The flags 0x0180 went with 24 bits in the pixel format test above; here they come with 16
    // bits, 2 bytes a pixel and 480 a row.
    headless::ConfigureDisplay({240, 320, 2, 480, 16, 0x0180});
    theApp = new TestGame;
    EXPECT_EXIT(InitWindowAndDisplay(1), ::testing::ExitedWithCode(kExitPlatformRefused),
                "VIDEO ERROR!.*Failed to gain full screen control\\.");
    delete theApp;
    theApp = nullptr;

    Restart();
    auto* game = new TestGame;
    // Display and input are granted this time and the game itself refuses, which has its own exit
    // code.
    game->initResult = false;
    theApp = game;
    EXPECT_EXIT(InitWindowAndDisplay(1), ::testing::ExitedWithCode(kExitInitFailed), "could not be started");
}

}  // namespace
}  // namespace bonko
