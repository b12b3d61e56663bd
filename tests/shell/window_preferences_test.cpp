// The window's placement in the front end's preferences: read, written back, and the command
// line's choices over it.
#include "shell/window_preferences.h"

#include <gtest/gtest.h>

#include <string>

namespace bonko {
namespace {

using platform::WindowPlacement;

// A failed parse is recorded without stopping the test, so the caller still gets whatever `p`
// holds.
Preferences Parsed(const std::string& text) {
    Preferences p;
    EXPECT_TRUE(p.Parse(text)) << text;
    return p;
}

// Each text goes through Parse and PlacementFromPreferences, and two things are checked: the
// placement, and whether anything was printed to stderr. A value out of form must give a message
// and a default placement; a merely incomplete one is dropped silently.
TEST(WindowPreferences, ReadsWhatIsInFormAndSaysWhatIsNot) {
    struct Case {
        const char* text;
        WindowPlacement want;
        bool said;
    };
    WindowPlacement all;
    all.fit = true;
    all.fullScreen = true;
    all.width = 600, all.height = 800, all.placed = true, all.x = -20, all.y = 40;
    WindowPlacement sized;
    // `placed` stays false: the text gives x=5 but no y, and half a place counts as none.
    sized.scale = 2, sized.width = 480, sized.height = 640;
    const Case cases[] = {
        {"", {}, false},
        {"window.scale=fit\nwindow.fullscreen=1\nwindow.width=600\nwindow.height=800\nwindow.x=-20\nwindow.y="
         "40\n",
         all, false},
        // A size without a place opens centred; a place without a size is no place.
        {"window.scale=2\nwindow.width=480\nwindow.height=640\nwindow.x=5\n", sized, false},
        {"window.x=5\nwindow.y=5\n", {}, false},
        {"window.scale=0\n", {}, true},
        {"window.scale=17\n", {}, true},
        {"window.scale=Fit\n", {}, true},
        {"window.fullscreen=yes\n", {}, true},
        {"window.width=-480\nwindow.height=640\n", {}, true},
        {"window.width=99999999999\nwindow.height=640\n", {}, true},
        {"window.width=480 px\nwindow.height=640\n", {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Capturing starts before the parse, so a message from either step counts towards `said`.
        testing::internal::CaptureStderr();
        const WindowPlacement got = PlacementFromPreferences(Parsed(c.text));
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(got, c.want);
        EXPECT_EQ(!said.empty(), c.said) << said;
    }
}

// A key already present is rewritten where it stands, so window.scale stays between the two
// foreign keys; keys not there yet are appended after them.
TEST(WindowPreferences, WritesItsKeysBackBesideTheOthers) {
    Preferences p = Parsed("captions=1\nwindow.scale=3\nsomeone.else=kept\n");
    WindowPlacement w;
    w.fit = true;
    w.width = 700, w.height = 900, w.placed = true, w.x = 10, w.y = 20;
    StorePlacement(w, p);
    EXPECT_EQ(p.Text(),
              "captions=1\nwindow.scale=fit\nsomeone.else=kept\nwindow.fullscreen=0\nwindow.width=700\n"
              "window.height=900\nwindow.x=10\nwindow.y=20\n");
    // Holds only because `w.scale` was left at its default: with `fit` set, the text carries "fit"
    // and no number.
    EXPECT_EQ(PlacementFromPreferences(p), w);
    // Nothing known of the size or place: those keys are left as they were.
    Preferences q = Parsed("window.width=1\n");
    // With no fit, scale, size or place set, only window.fullscreen is written, and the old width
    // of 1 survives.
    WindowPlacement full;
    full.fullScreen = true;
    StorePlacement(full, q);
    EXPECT_EQ(q.Text(), "window.width=1\nwindow.fullscreen=1\n");
}

TEST(WindowPreferences, TheCommandLineChoosesOverWhatWasRemembered) {
    struct Case {
        const char* scale;
        bool parses;
        bool fit;
        int n;
    };
    // The accepted numbers run from 1 to 16, so 0 and 17 test just outside each end. "fit" is
    // case-sensitive, and trailing characters as in "2x" refuse the whole text.
    const Case scales[] = {{"fit", true, true, 0},  {"1", true, false, 1},   {"16", true, false, 16},
                           {"0", false, false, 0},  {"17", false, false, 0}, {"-2", false, false, 0},
                           {"2x", false, false, 0}, {"", false, false, 0},   {"FIT", false, false, 0}};
    for (const Case& c : scales) {
        WindowChoice choice;
        EXPECT_EQ(ParseScale(c.scale, choice), c.parses) << c.scale;
        // Refused text must leave `fit` unset, which is how a choice says that no scale was given.
        EXPECT_EQ(choice.fit.has_value(), c.parses) << c.scale;
        if (c.parses) {
            EXPECT_EQ(*choice.fit, c.fit) << c.scale;
            EXPECT_EQ(choice.scale, c.n) << c.scale;
        }
    }

    WindowPlacement remembered;
    remembered.fit = true;
    remembered.fullScreen = true;
    remembered.width = 600, remembered.height = 800, remembered.placed = true, remembered.x = 7;
    // An empty choice overrides nothing, full screen included.
    EXPECT_EQ(Choose(remembered, {}), remembered);
    WindowChoice two;
    ASSERT_TRUE(ParseScale("2", two));
    two.fullScreen = false;  // --window
    WindowPlacement want = remembered;
    // Choosing scale 2 also discards the remembered 600 by 800, which belonged to the old fit; the
    // place, x = 7, is kept.
    want.fit = false, want.scale = 2, want.fullScreen = false, want.width = want.height = 0;
    EXPECT_EQ(Choose(remembered, two), want);
}

}  // namespace
}  // namespace bonko
