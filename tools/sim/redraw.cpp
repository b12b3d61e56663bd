// The redraw check: the game draws its current screen again from scratch, beside the frame it
// presented and without changing itself, and the two are compared.
#include "tools/sim/redraw.h"

#include <algorithm>
#include <cstdio>

#include "graphics/presenter.h"
#include "graphics/screen.h"
#include "tools/sim/golden.h"

namespace bonko::sim {
namespace {

// What the scratch surface starts as: a colour no picture of the game uses, so that a pixel the
// full repaint does not reach shows up as a difference rather than as an accidental match.
constexpr uint8_t kUnusedColour[3] = {255, 0, 254};

// Keeps the list's order, because CheckRedraw compares the two sequences position by position.
std::vector<ScreenRect> Rects(const RectList& list) {
    std::vector<ScreenRect> rects;
    for (const auto* node = list.head(); node; node = node->next)
        rects.push_back(node->rect);
    return rects;
}

std::string Text(const ScreenRect& r) {
    char text[64];
    std::snprintf(text, sizeof text, "(%d, %d, %d, %d)", r.left, r.top, r.right, r.bottom);
    return text;
}

// A remainder excuses pixels only in its own state. With left 10 and right 12 it covers columns 10
// and 11.
bool Inside(const Remainder& r, GameState state, int x, int y) {
    return r.state == state && r.left <= x && x < r.right && r.top <= y && y < r.bottom;
}

}  // namespace

// Works in two stages, the recorded rectangles first and then the pixels, and returns at the first
// stage that fails. The pictures are therefore filled only when the pixels differ; a failure over
// rectangles, the back buffer or memory leaves them empty.
RedrawCheck CheckRedraw(const Game& game, GameState before, const std::vector<Remainder>& remainders) {
    RedrawCheck result;
    if (!IsDrawnIncrementally(game.state) || !IsDrawnIncrementally(before)) return result;
    result.checked = true;
    const std::string where = std::string(GameStateName(game.state)) + ": ";
    if (!BackBuffer.pixels || BackBuffer.width != kScreenWidth || BackBuffer.height != kScreenHeight) {
        result.failure = where + "the back buffer is not the 240 x 320 screen";
        return result;
    }
    // The scratch surface takes the back buffer's own format, so both pictures go through the same
    // unpacking and a difference in depth cannot show up as a difference in colour.
    Surface scratch;
    if (!Create(scratch, kScreenWidth, kScreenHeight, BackBuffer.format)) {
        result.failure = where + "no memory for a scratch frame";
        return result;
    }
    FillRectClipped(scratch, 0, 0, kScreenWidth, kScreenHeight, kUnusedColour[0], kUnusedColour[1],
                    kUnusedColour[2]);

    // The render records into a list of its own, which leaves the game's dirtyRects intact for the
    // comparison below.
    RectList scratchRects;
    game.RenderFromScratch(scratch, scratchRects);
    const std::vector<ScreenRect> recorded = Rects(game.dirtyRects);
    const std::vector<ScreenRect> again = Rects(scratchRects);

    // Order and count matter here, not just the area covered: the same rectangles in another order
    // are a failure.
    if (again != recorded) {
        size_t i = 0;
        // Stops at the first mismatch or at the end of the shorter list. With three rectangles
        // from scratch and two incrementally, the first two equal, i ends at 2 and the message
        // calls number 3 missing incrementally.
        while (i < again.size() && i < recorded.size() && again[i] == recorded[i])
            ++i;
        result.failure = where + "drawn from scratch, the frame records " + std::to_string(again.size()) +
                         " rectangles, incrementally " + std::to_string(recorded.size()) + "; number " +
                         std::to_string(i + 1) + " is " + (i < again.size() ? Text(again[i]) : "missing") +
                         " from scratch, " + (i < recorded.size() ? Text(recorded[i]) : "missing") +
                         " incrementally";
        return result;
    }

    result.incremental = PictureOf(BackBuffer, 0, 0, kScreenWidth, kScreenHeight);
    result.fromScratch = PictureOf(scratch, 0, 0, kScreenWidth, kScreenHeight);
    Comparison c = Compare(result.fromScratch, result.incremental);
    long unexpected = 0;
    int firstX = -1, firstY = -1;
    for (int y = c.top; y < c.bottom; ++y)
        for (int x = c.left; x < c.right; ++x) {
            const uint8_t* d = &c.diff.rgb[(size_t(y) * kScreenWidth + size_t(x)) * 3];
            // Only pure magenta in the diff picture counts as a differing pixel, so this test must
            // stay in step with the colour Compare marks with.
            if (!(d[0] == 255 && d[1] == 0 && d[2] == 255)) continue;
            const bool expected = std::any_of(remainders.begin(), remainders.end(), [&](const Remainder& r) {
                return Inside(r, game.state, x, y);
            });
            // Pixels are excused one by one: a difference that spills out of a remainder still
            // fails for the part outside it.
            if (expected) continue;
            // The scan runs row by row, so the pixel kept for the message is the leftmost one in
            // the topmost row with an unexpected difference.
            if (unexpected++ == 0) firstX = x, firstY = y;
        }
    if (unexpected == 0) {
        result.incremental = {};
        result.fromScratch = {};
        return result;
    }
    auto hex = [](const Picture& p, int x, int y) {
        const uint8_t* px = &p.rgb[(size_t(y) * size_t(p.width) + size_t(x)) * 3];
        char text[8];
        std::snprintf(text, sizeof text, "#%02x%02x%02x", px[0], px[1], px[2]);
        return std::string(text);
    };
    char text[160];
    // The count leaves out excused pixels, while the box is the one Compare gave before any were
    // excused. The strings from hex live until the call ends, so passing their c_str() is valid.
    std::snprintf(text, sizeof text,
                  "%ld pixels differ from the frame drawn from scratch, within (%d, %d) to (%d, %d); at (%d, "
                  "%d) %s against %s",
                  unexpected, c.left, c.top, c.right, c.bottom, firstX, firstY,
                  hex(result.incremental, firstX, firstY).c_str(),
                  hex(result.fromScratch, firstX, firstY).c_str());
    result.failure = where + text;
    result.diff = std::move(c.diff);
    return result;
}

}  // namespace bonko::sim
