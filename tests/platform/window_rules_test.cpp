// The queue rules every window backend follows: posted messages in order, the quit message, due
// timers above the paint, the paint while the window is invalid, sending, dispatching and
// destruction. Compiled once per backend.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/window.h"
#include "tests/platform/window_backend.h"

namespace bonko {
namespace {

using namespace platform;

constexpr uint32_t kUser = 0x400;  // message numbers the system never uses

// The numbers are the handheld's: the window procedure is a table by them, and scripts and
// backends post them as they stand.
static_assert(kMsgCreate == 1 && kMsgDestroy == 2 && kMsgActivate == 6 && kMsgSetFocus == 7 &&
              kMsgKillFocus == 8 && kMsgPaint == 15 && kMsgClose == 16 && kMsgQuit == 18 &&
              kMsgSettingChange == 26);
static_assert(kMsgKeyDown == 256 && kMsgKeyUp == 257 && kMsgCommand == 273 && kMsgTimer == 275);
static_assert(kMsgStylusMove == 512 && kMsgStylusDown == 513 && kMsgStylusUp == 514 &&
              kMsgAltStylusDown == 516 && kMsgAltStylusUp == 517 && kMsgHibernate == 1023);
static_assert(kCommandClose == 1 && kCommandAbout == 40003 && kCommandExit == 40004);

std::vector<Message> received;
std::function<intptr_t(const Message&)> react;  // empty: the default procedure

intptr_t RecordingProc(WindowHandle window, uint32_t message, uintptr_t first, intptr_t second) {
    const Message m{window, message, first, second};
    received.push_back(m);
    if (react) return react(m);
    return DefWindowProc(window, message, first, second);
}

class WindowRules : public ::testing::Test {
  protected:
    void SetUp() override {
        test::UseWindowBackend();
        received.clear();
        react = nullptr;
        window = CreateMainWindow("Rules", "Rules", RecordingProc, 240, 320);
        ASSERT_NE(window, nullptr);
    }
    void TearDown() override {
        react = nullptr;
        if (IsWindow(window)) DestroyWindow(window);
        Message m;
        while (PeekMessage(m)) {
        }
    }

    // Retrieves and dispatches what is due now (at most `limit`), naming each message by number.
    std::vector<uint32_t> Retrieve(int limit = 50) {
        std::vector<uint32_t> numbers;
        Message m;
        while (limit-- > 0 && PeekMessage(m)) {
            numbers.push_back(m.message);
            DispatchMessage(m);
        }
        return numbers;
    }
    std::vector<uint32_t> Received() const {
        std::vector<uint32_t> numbers;
        for (const Message& m : received)
            numbers.push_back(m.message);
        return numbers;
    }

    WindowHandle window = nullptr;
};

using Numbers = std::vector<uint32_t>;

TEST_F(WindowRules, CreationHandlesCreateFirstAndLeavesAWindowThatNeedsAPaint) {
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].window, window);
    EXPECT_EQ(received[0].message, kMsgCreate);
    EXPECT_EQ(Retrieve(), (Numbers{kMsgPaint}));
    EXPECT_EQ(Retrieve(), Numbers{});

    // The create handling already sees a live window and may start timers on it.
    react = [](const Message& m) {
        if (m.message == kMsgCreate) {
            EXPECT_TRUE(IsWindow(m.window));
            EXPECT_TRUE(SetTimer(m.window, 3, 10));
        }
        return intptr_t(0);
    };
    WindowHandle second = CreateMainWindow("Rules", "Second", RecordingProc, 240, 320);
    ASSERT_NE(second, nullptr);
    test::LetTimePass(10);
    Message m;
    ASSERT_TRUE(PeekMessage(m));
    EXPECT_EQ(m.window, second);
    EXPECT_EQ(m.message, kMsgTimer);
    EXPECT_EQ(m.first, 3u);
    DestroyWindow(second);
}

TEST_F(WindowRules, CreateAnsweringMinusOneFailsTheCreation) {
    react = [](const Message& m) { return m.message == kMsgCreate ? intptr_t(-1) : intptr_t(0); };
    received.clear();
    EXPECT_EQ(CreateMainWindow("Rules", "Refused", RecordingProc, 240, 320), nullptr);
    EXPECT_EQ(Received(), (Numbers{kMsgCreate, kMsgDestroy}));
}

TEST_F(WindowRules, PostedMessagesComeFirstAndInOrderWithTheirParameters) {
    ASSERT_TRUE(PostMessage(window, kUser, 1, -1));
    ASSERT_TRUE(PostMessage(window, kUser + 1, 0xFFFFFFFF, PackPoint(-3, 319)));
    ASSERT_TRUE(PostMessage(nullptr, kUser + 2, 3, 0));  // a thread message: dispatched nowhere
    received.clear();
    EXPECT_EQ(Retrieve(), (Numbers{kUser, kUser + 1, kUser + 2, kMsgPaint}));
    ASSERT_EQ(Received(), (Numbers{kUser, kUser + 1, kMsgPaint}));
    EXPECT_EQ(received[0].first, 1u);
    EXPECT_EQ(received[0].second, -1);
    EXPECT_EQ(received[1].first, uintptr_t(0xFFFFFFFF));
    EXPECT_EQ(PointX(received[1].second), -3);
    EXPECT_EQ(PointY(received[1].second), 319);
}

TEST_F(WindowRules, APaintComesOnlyWhileTheWindowIsInvalidAndShown) {
    EXPECT_EQ(Retrieve(), (Numbers{kMsgPaint}));
    EXPECT_EQ(Retrieve(), Numbers{});  // retrieving the paint marked the window painted
    InvalidateWindow(window);
    InvalidateWindow(window);
    EXPECT_EQ(Retrieve(), (Numbers{kMsgPaint}));

    ShowWindow(window, 0);
    InvalidateWindow(window);
    EXPECT_EQ(Retrieve(), Numbers{});
    ShowWindow(window, 1);
    EXPECT_EQ(Retrieve(), (Numbers{kMsgPaint}));

    // A paint handler that invalidates again gets the next paint at once, behind anything posted.
    react = [&](const Message& m) {
        if (m.message == kMsgPaint) InvalidateWindow(m.window);
        return intptr_t(0);
    };
    InvalidateWindow(window);
    EXPECT_EQ(Retrieve(3), (Numbers{kMsgPaint, kMsgPaint, kMsgPaint}));
    PostMessage(window, kUser, 0, 0);
    EXPECT_EQ(Retrieve(2), (Numbers{kUser, kMsgPaint}));
}

TEST_F(WindowRules, TheQuitMessageWaitsForPostedMessagesAndCarriesItsCode) {
    PostMessage(window, kUser, 0, 0);
    PostQuitMessage(7);
    PostMessage(window, kUser + 1, 0, 0);
    Message m;
    ASSERT_TRUE(GetMessage(m));
    EXPECT_EQ(m.message, kUser);
    ASSERT_TRUE(GetMessage(m));
    EXPECT_EQ(m.message, kUser + 1);
    EXPECT_FALSE(GetMessage(m));
    EXPECT_EQ(m.message, kMsgQuit);
    EXPECT_EQ(m.first, 7u);
    EXPECT_EQ(Retrieve(), (Numbers{kMsgPaint}));  // the quit came once, before the paint
}

// What a recording of the play watches: every message taken, by GetMessage or PeekMessage, the
// quit message too, before its dispatch; none once the observer is taken away.
TEST_F(WindowRules, TheObserverSeesEveryMessageTakenBeforeItIsDispatched) {
    struct Seen {
        uint32_t message;
        intptr_t second;
        size_t dispatchedBefore;  // messages the window procedure had had by then
    };
    static std::vector<Seen> seen;
    seen.clear();
    SetMessageObserver(
        [](const Message& m, void* context) {
            seen.push_back({m.message, m.second, static_cast<std::vector<Message>*>(context)->size()});
        },
        &received);
    received.clear();
    PostMessage(window, kUser, 0, 42);
    PostQuitMessage(4);
    Message m;
    ASSERT_TRUE(GetMessage(m));
    DispatchMessage(m);
    EXPECT_FALSE(GetMessage(m));
    EXPECT_EQ(Retrieve(), (Numbers{kMsgPaint}));
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].message, kUser);
    EXPECT_EQ(seen[0].second, 42);
    EXPECT_EQ(seen[0].dispatchedBefore, 0u);
    EXPECT_EQ(seen[1].message, kMsgQuit);
    EXPECT_EQ(seen[2].message, kMsgPaint);
    EXPECT_EQ(seen[2].dispatchedBefore, 1u);

    SetMessageObserver(nullptr, nullptr);
    PostMessage(window, kUser + 1, 0, 0);
    EXPECT_EQ(Retrieve(), (Numbers{kUser + 1}));
    EXPECT_EQ(seen.size(), 3u);
}

// What a replay keeps from the game: a message the filter refuses is dropped before the observer
// sees it, the next one comes in its place, and sent messages never pass the filter.
TEST_F(WindowRules, TheFilterDropsMessagesBeforeTheObserverSeesThem) {
    static std::vector<uint32_t> observed;
    observed.clear();
    SetMessageObserver([](const Message& m, void*) { observed.push_back(m.message); }, nullptr);
    SetMessageFilter([](const Message& m, void*) { return m.message != kUser; }, nullptr);
    EXPECT_EQ(Retrieve(), (Numbers{kMsgPaint}));
    PostMessage(window, kUser, 0, 0);
    PostMessage(window, kUser + 1, 0, 0);
    PostMessage(window, kUser, 0, 0);
    EXPECT_EQ(Retrieve(), (Numbers{kUser + 1}));
    EXPECT_EQ(observed, (Numbers{kMsgPaint, kUser + 1}));
    received.clear();
    SendMessage(window, kUser, 0, 0);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].message, kUser);

    SetMessageFilter(nullptr, nullptr);
    SetMessageObserver(nullptr, nullptr);
    PostMessage(window, kUser, 0, 0);
    EXPECT_EQ(Retrieve(), (Numbers{kUser}));
}

TEST_F(WindowRules, ATitleIsSetOnALiveWindowOnly) {
    EXPECT_TRUE(SetWindowTitle(window, "BONKO: the replay has ended"));
    ASSERT_TRUE(DestroyWindow(window));
    EXPECT_FALSE(SetWindowTitle(window, "BONKO"));
    window = nullptr;
}

TEST_F(WindowRules, TimersAreDueAfterTheirIntervalAheadOfThePaintBehindPostedMessages) {
    Retrieve();
    ASSERT_TRUE(SetTimer(window, 1, 30));
    ASSERT_TRUE(SetTimer(window, 2, 10));
    EXPECT_EQ(Retrieve(), Numbers{});
    test::LetTimePass(40);
    InvalidateWindow(window);
    PostMessage(window, kUser, 0, 0);
    received.clear();
    EXPECT_EQ(Retrieve(), (Numbers{kUser, kMsgTimer, kMsgTimer, kMsgPaint}));
    ASSERT_EQ(received.size(), 4u);
    EXPECT_EQ(received[1].first, 2u);  // the one due first
    EXPECT_EQ(received[2].first, 1u);

    // They go on until killed, one message per interval.
    ASSERT_TRUE(KillTimer(window, 2));
    EXPECT_FALSE(KillTimer(window, 2));
    test::LetTimePass(30);
    EXPECT_EQ(Retrieve(), (Numbers{kMsgTimer}));
    ASSERT_TRUE(KillTimer(window, 1));
    test::LetTimePass(40);
    EXPECT_EQ(Retrieve(), Numbers{});
}

TEST_F(WindowRules, SendCallsTheProcedureAtOnceAndDispatchCallsItForRetrievedMessages) {
    react = [](const Message& m) { return m.message == kUser ? intptr_t(m.first * 2) : intptr_t(0); };
    received.clear();
    EXPECT_EQ(SendMessage(window, kUser, 21, 0), 42);
    EXPECT_EQ(Received(), (Numbers{kUser}));
    EXPECT_EQ(DispatchMessage({window, kUser, 5, 0}), 10);
    EXPECT_EQ(DispatchMessage({nullptr, kUser, 5, 0}), 0);
    EXPECT_EQ(received.size(), 2u);
}

TEST_F(WindowRules, DestroyHandlesDestroyThenDropsEverythingOfTheWindow) {
    bool liveInsideDestroy = false, nestedDestroy = true;
    react = [&](const Message& m) {
        if (m.message == kMsgDestroy) {
            liveInsideDestroy = IsWindow(m.window);
            nestedDestroy = DestroyWindow(m.window);
            PostMessage(m.window, kUser, 0, 0);  // dropped with the window
            PostQuitMessage(3);                  // not the window's: it stays
        }
        return intptr_t(0);
    };
    PostMessage(window, kUser, 0, 0);
    SetTimer(window, 1, 10);
    received.clear();
    ASSERT_TRUE(DestroyWindow(window));
    EXPECT_EQ(Received(), (Numbers{kMsgDestroy}));
    EXPECT_TRUE(liveInsideDestroy);
    EXPECT_FALSE(nestedDestroy);

    EXPECT_FALSE(IsWindow(window));
    EXPECT_FALSE(DestroyWindow(window));
    EXPECT_FALSE(PostMessage(window, kUser, 0, 0));
    EXPECT_FALSE(InvalidateWindow(window));
    EXPECT_FALSE(SetTimer(window, 2, 10));
    EXPECT_EQ(SendMessage(window, kUser, 0, 0), 0);
    test::LetTimePass(20);
    EXPECT_EQ(Retrieve(), (Numbers{kMsgQuit}));
    EXPECT_EQ(Received(), (Numbers{kMsgDestroy}));
}

TEST_F(WindowRules, TheDefaultProcedureDestroysOnCloseAndIgnoresTheRest) {
    PostMessage(window, kMsgClose, 0, 0);
    received.clear();
    Retrieve();
    EXPECT_EQ(Received(), (Numbers{kMsgClose, kMsgDestroy}));
    EXPECT_FALSE(IsWindow(window));
}

TEST_F(WindowRules, AFullQueueRefusesMorePostsAndKeepsWhatItHolds) {
    for (size_t i = 0; i < kMaxPostedMessages; ++i)
        ASSERT_TRUE(PostMessage(window, kUser, i, 0)) << i;
    EXPECT_FALSE(PostMessage(window, kUser, kMaxPostedMessages, 0));
    Message m;
    for (size_t i = 0; i < kMaxPostedMessages; ++i) {
        ASSERT_TRUE(PeekMessage(m));
        ASSERT_EQ(m.first, i);
    }
    ASSERT_TRUE(PeekMessage(m));
    EXPECT_EQ(m.message, kMsgPaint);
}

}  // namespace
}  // namespace bonko
