// Reading bonko-sim's command line.
#include "tools/sim/options.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "tools/sim/video.h"

namespace bonko::sim {
namespace {

// Turns the command line into an Options value or one error text, and works out the memory a
// display needs. ParseOptions walks the arguments once: an option that takes a value consumes the
// next argument whatever it looks like, and the first problem ends the walk. ParseDisplay's bounds
// of a million either way keep DisplayMemory's 64-bit products far from overflow for a display
// read here.
bool ParseDisplay(const std::string& text, platform::DisplayProperties& p) {
    long long v[6];
    char tail = 0;
    // Decimal, or hexadecimal with 0x (the format flags are usually written so).
    if (std::sscanf(text.c_str(), "%lli,%lli,%lli,%lli,%lli,%lli%c", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5],
                    &tail) != 6)
        return false;
    for (long long x : v)
        if (x < -1000000 || x > 1000000) return false;
    if (v[0] <= 0 || v[1] <= 0) return false;
    p = {uint32_t(v[0]), uint32_t(v[1]), int32_t(v[2]), int32_t(v[3]), int32_t(v[4]), uint32_t(v[5])};
    return true;
}

}  // namespace

int64_t DisplayMemory(const platform::DisplayProperties& p) {
    // A display smaller than the game's 240 x 320 screen is counted as that size.
    const int64_t columns = std::max<int64_t>(p.width, 240), rows = std::max<int64_t>(p.height, 320);
    // The distance from the first pixel to the last. For 240 x 320 with pitches 2 and 480 it is 2
    // * 239 + 480 * 319 = 153598, and the result is 2 * 153598 + 307200 = 614396.
    const int64_t reach =
        std::abs(int64_t(p.xPitch)) * (columns - 1) + std::abs(int64_t(p.yPitch)) * (rows - 1);
    return 2 * reach + 4 * columns * rows;
}

ParsedOptions ParseOptions(int argc, char** argv) {
    Options o;
    auto wrong = [](std::string why) { return ParsedOptions{std::nullopt, std::move(why)}; };
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--install-dir" || a == "--data-dir" || a == "--start-tick" || a == "--display" ||
            a == "--mismatch-dir" || a == "--record" || a == "--video" || a == "--video-scale" ||
            a == "--video-mix") {
            if (i + 1 >= argc) return wrong(a + " needs a value");
            const char* v = argv[++i];
            if (a == "--mismatch-dir") {
                o.golden.mismatchDir = v;
            } else if (a == "--record") {
                o.record = v;
            } else if (a == "--video") {
                o.video = v;
            } else if (a == "--video-mix") {
                o.videoMix = v;
            } else if (a == "--video-scale") {
                char* end = nullptr;
                const long scale = std::strtol(v, &end, 10);
                // strtol skips blanks and accepts a sign, so the first character is tested too;
                // that also refuses an empty value. An overflowing number comes back as the
                // largest long and fails the upper bound.
                if (*v < '0' || *v > '9' || *end != '\0' || scale < 1 || scale > kMaxVideoScale)
                    return wrong("--video-scale takes a whole number from 1 to " +
                                 std::to_string(kMaxVideoScale) + ", not '" + std::string(v) + "'");
                o.videoScale = int(scale);
            } else if (a == "--install-dir") {
                o.installDir = v;
            } else if (a == "--data-dir") {
                o.dataDir = v;
            } else if (a == "--start-tick") {
                char* end = nullptr;
                const unsigned long long t = std::strtoull(v, &end, 10);
                // strtoull would read "-1" as a huge number, so only a leading digit is accepted.
                if (*v < '0' || *v > '9' || *end != '\0' || t > 0xFFFFFFFFull)
                    return wrong("--start-tick takes a tick count from 0 to 4294967295, not '" +
                                 std::string(v) + "'");
                o.startTick = uint32_t(t);
                o.startTickGiven = true;
            } else {
                platform::DisplayProperties p;
                if (!ParseDisplay(v, p)) return wrong("--display: cannot read '" + std::string(v) + "'");
                o.display = p;
            }
        } else if (a == "--show-fps") {
            o.showFps = true;
        } else if (a == "--other-instance") {
            o.otherInstance = true;
        } else if (a == "--update-expected") {
            o.golden.update = true;
        } else if (a == "--no-threads") {
            o.noThreads = true;
        } else if (a == "--strict") {
            o.strict = true;
        } else if (a == "--no-audio") {
            o.noAudio = true;
        } else if (a.size() > 1 && a[0] == '-') {
            // A lone "-" does not come here; it is taken as the script's name.
            return wrong("unknown option '" + a + "'");
        } else if (o.script.empty()) {
            o.script = a;
        } else {
            return wrong("a second script '" + a + "'");
        }
    }
    // Tested after the loop, so --video may follow the options that need it. The 3 is the default
    // in Options and must change with it.
    if (o.video.empty() && (!o.videoMix.empty() || o.videoScale != 3))
        return wrong("--video-scale and --video-mix go with --video");
    return {o, {}};
}

}  // namespace bonko::sim
