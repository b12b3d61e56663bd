// The application base: its lists and the diagnostic input handling.
#include "shell/application.h"

#include <gtest/gtest.h>

#include "platform/headless/headless.h"
#include "tests/support/fresh_process.h"

namespace bonko {
namespace {

TEST(RectList, PushFrontIteratesNewestFirstAndCursorStaysEmptyAtTheEnd) {
    RectList list;
    const ScreenRect r1{1, 2, 3, 4}, r2{5, 6, 7, 8}, r3{9, 10, 11, 12};
    ASSERT_TRUE(list.pushFront(r1));
    ASSERT_TRUE(list.pushFront(r2));
    ASSERT_TRUE(list.pushFront(r3));
    std::vector<ScreenRect> seen;
    // first() puts the list's own cursor on the head and next() moves it on, so one list supports
    // one walk at a time.
    for (auto* n = list.first(); n; n = list.next())
        seen.push_back(n->rect);
    EXPECT_EQ(seen, (std::vector<ScreenRect>{r3, r2, r1}));
    // Asking again past the end must give null each time and not start over at the head.
    EXPECT_EQ(list.next(), nullptr);
    EXPECT_EQ(list.next(), nullptr);
    EXPECT_EQ(list.tail()->rect, r1);
    list.clear();
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(list.first(), nullptr);
}

TEST(RectList, EntriesAfterAClearReuseItsNodesAndLinkAfresh) {
    RectList list;
    const ScreenRect r1{1, 2, 3, 4}, r2{5, 6, 7, 8}, r3{9, 10, 11, 12};
    list.pushFront(r1);
    list.pushFront(r2);
    // The addresses are noted before the clear and later only compared, to tell reused nodes from
    // new ones.
    const RectNode* nodes[] = {list.head(), list.tail()};
    list.clear();
    ASSERT_TRUE(list.pushFront(r3));
    ASSERT_TRUE(list.pushFront(r1));
    ASSERT_TRUE(list.pushFront(r2));  // one more than was kept: a new node
    std::vector<ScreenRect> seen;
    for (auto* n = list.first(); n; n = list.next())
        seen.push_back(n->rect);
    EXPECT_EQ(seen, (std::vector<ScreenRect>{r2, r1, r3}));
    EXPECT_EQ(list.tail()->rect, r3);
    EXPECT_EQ(list.tail()->next, nullptr);
    EXPECT_EQ(list.head()->prev, nullptr);
    // With three entries, two steps from either end must reach the other. A link left from before
    // the clear would break one of these walks.
    EXPECT_EQ(list.head()->next->next, list.tail());
    EXPECT_EQ(list.tail()->prev->prev, list.head());
    const RectNode* second = list.head()->next;
    // The first two pushes after the clear now sit at the tail and just before it. They must be
    // the two old nodes, but which one is taken first is left open.
    EXPECT_TRUE((list.tail() == nodes[0] && second == nodes[1]) ||
                (list.tail() == nodes[1] && second == nodes[0]));
}

TEST(EventList, AppendKeepsOrderAndRemoveRelinksHeadAndTail) {
    EventList list;
    for (uint32_t code : {1u, 2u, 4u})
        ASSERT_TRUE(list.append({code, 0, 0, 0}));
    EXPECT_FALSE(list.remove(nullptr));
    // Removing the middle entry has to join its neighbours in both directions, while head and tail
    // stay where they are.
    list.remove(list.head()->next);  // the middle one
    ASSERT_EQ(list.head()->event.code, 1u);
    ASSERT_EQ(list.tail()->event.code, 4u);
    EXPECT_EQ(list.head()->next, list.tail());
    EXPECT_EQ(list.tail()->prev, list.head());
    // Removing the tail leaves one entry, which must then be head and tail at once.
    list.remove(list.tail());
    EXPECT_EQ(list.head(), list.tail());
    list.remove(list.head());
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(list.tail(), nullptr);
}

// Message boxes are recorded by the headless platform, and the tests read that record instead of
// any output.
class ProcessInput : public test::FreshProcessTest {
  protected:
    void SetUp() override {
        FreshProcessTest::SetUp();
        // The echo is a setting of the whole platform, so it is turned off for these tests and on
        // again in TearDown.
        headless::SetMessageBoxEcho(false);
    }
    void TearDown() override {
        FreshProcessTest::TearDown();
        headless::SetMessageBoxEcho(true);
    }
};

TEST_F(ProcessInput, ShowsOneBoxPerEventInQueueOrderThenEmptiesTheQueue) {
    Application app;
    EXPECT_EQ(app.pixelFormat, PixelFormat::Rgb565);
    // The second argument, 10 here, does not appear in the box text; only the code and the two
    // coordinates do.
    app.queueInput(PenDown, 10, 12, 300);
    app.queueInput(APress, 11, 0, 0);
    app.queueInput(PenUp, 12, -1, -2);  // stylus coordinates are reported as unsigned 16-bit
    EXPECT_TRUE(app.processInput());
    const auto& boxes = headless::MessageBoxes();
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].text, "Input Event: 65536   at x: 12   y: 300");
    EXPECT_EQ(boxes[1].text, "Input Event: 256   at x: 0   y: 0");
    // As unsigned 16-bit values, -1 becomes 65535 and -2 becomes 65534.
    EXPECT_EQ(boxes[2].text, "Input Event: 131072   at x: 65535   y: 65534");
    for (const auto& b : boxes)
        EXPECT_EQ(b.caption, "Input Test");
    EXPECT_TRUE(app.inputQueue.empty());
}

TEST_F(ProcessInput, EmptyQueueShowsNothing) {
    Application app;
    // An empty queue still counts as success, so the result does not tell whether there was any
    // input.
    EXPECT_TRUE(app.processInput());
    EXPECT_TRUE(headless::MessageBoxes().empty());
}

TEST_F(ProcessInput, UpdateConsumesTheQueue) {
    Application app;
    app.queueInput(BPress, 1, 0, 0);
    // The base class update handles the input itself, so a single call shows the box and empties
    // the queue.
    EXPECT_TRUE(app.update(16, 0.016f));
    EXPECT_EQ(headless::MessageBoxes().size(), 1u);
    EXPECT_TRUE(app.inputQueue.empty());
}

}  // namespace
}  // namespace bonko
