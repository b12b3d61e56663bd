// Golden frames: a presented frame compared with a committed PNG, and what a reviewer gets to look
// at when they differ.
#pragma once

#include <string>

#include "tools/sim/shot.h"

namespace bonko::sim {

struct GoldenOptions {
    // Writes the expected file from the frame instead of comparing (after a deliberate change).
    bool update = false;
    // Where NAME.actual.png and NAME.diff.png go on a mismatch; empty: beside the expected file.
    std::string mismatchDir;
};

// The frame and where its differences lie. A diff picture shows the expected frame darkened,
// every differing pixel in full magenta.
struct Comparison {
    bool sameSize = false;
    long differing = 0;
    int left = 0, top = 0, right = 0, bottom = 0;  // bounding box of the differences, exclusive
    Picture diff;
};
Comparison Compare(const Picture& expected, const Picture& actual);

// Empty when `actual` matches the PNG at `expectedPath` exactly (or was written there with
// `update`); otherwise what went wrong, naming the pictures written for review.
std::string MatchGolden(const Picture& actual, const std::string& expectedPath, const GoldenOptions& options);

// `path` with its directory and the ".png" ending taken off.
std::string StemOf(const std::string& path);

}  // namespace bonko::sim
