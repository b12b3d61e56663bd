// The tap areas: where a tap hits, and that a hit disables the button.
#include "game/button.h"

#include <gtest/gtest.h>

namespace bonko {
namespace {

TEST(Button, HitIsInclusiveAndDisablesTheButton) {
    Button b;
    b.right = 48;
    b.bottom = 14;
    b.x = 22;
    b.y = 226;
    struct Case {
        int16_t x, y;
        bool hit;
    };
    for (const Case& c : {Case{22, 226, true}, Case{70, 240, true}, Case{71, 240, false},
                          Case{70, 241, false}, Case{21, 226, false}, Case{22, 225, false}}) {
        b.enabled = true;
        EXPECT_EQ(b.Hit(c.x, c.y), c.hit) << c.x << "," << c.y;
        EXPECT_EQ(b.enabled, !c.hit);
    }
    b.enabled = false;
    EXPECT_FALSE(b.Hit(30, 230));  // a disabled button never matches
}

}  // namespace
}  // namespace bonko
