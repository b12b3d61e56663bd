// The play script's language, which bonko-sim runs and the desktop game's --record writes: one
// command a line, '#' starts a comment. Parsing only; bonko-sim's interpreter runs the commands.
#pragma once

#include <cstddef>
#include <cstdint>
#include <istream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/character.h"

namespace bonko::play {

enum class Op {
    StartTick,    // start-tick N: the first line only
    Frame,        // frame MS
    Run,          // run MS [STEP]
    Until,        // until STATE [LIMIT] [STEP]
    Tap,          // tap X Y
    Pen,          // pen|alt down|up X Y
    Key,          // key NAME down|up [ctrl]
    Pad,          // pad BUTTON down|up, pad stick X Y
    TapKind,      // tapkind KIND [via kp|block|pad]
    Autoplay,     // autoplay MS [STEP] [via kp|block|pad] [check-redraw-every N] [until PATH VALUE]
    Focus,        // focus lose|gain|hibernate
    Caption,      // caption on|off: the captions shown over the picture (`down`: on)
    Await,        // await KIND [LIMIT] [STEP]
    Print,        // print [PATH...]
    Expect,       // expect PATH VALUE
    Shot,         // shot FILE [areas]
    Match,        // match FILE.png
    CheckRedraw,  // check-redraw
    Remainder,    // redraw-remainder STATE LEFT TOP RIGHT BOTTOM
    Quit,
    // A recording's header, before start-tick, and its checks:
    Version,   // version VERSION LOGIC: the build that made it
    GameFile,  // game-file NAME SHA256|missing: a file it was played with
    Check,     // check FRAME HASH: the state's hash after that many frames
    Video,     // video FILE.webm [SCALE]: bonko-sim films the rest of the run

};

// Every span of virtual time a script names (MS, STEP, LIMIT) is at most this: the longest the
// virtual clock's 32-bit tick count measures without doubt.
inline constexpr int64_t kMaxMs = INT32_MAX;

struct Command {
    Op op = Op::Print;
    int64_t ms = 0, step = 20, limit = 60000;  // StartTick: the tick in `ms`
    int16_t x = 0, y = 0;
    bool down = true;                // Pen and Key; Caption: on
    bool secondary = false;          // Pen: the secondary button
    bool ctrl = false;               // Key: with Ctrl held
    int16_t stickX = 0, stickY = 0;  // Pad stick: -32767 .. 32767 each, y = -32767 up
    std::string name;  // Until: the state; Key: the key; Pad: the button or "stick"; TapKind, Await: the
                       // kind; Focus: what; Version: the version
    CharacterKind kind = CharacterKind::Boss;  // TapKind, Await
    std::string path, value;         // Expect, and Autoplay's stop condition (empty path: none); value:
                                     // Version's logic, GameFile's SHA-256, Check's hash
    int64_t frame = 0;               // Check
    int64_t scale = 3;               // Video
    std::vector<std::string> paths;  // Print: only these values
    std::string file;                // Shot, Match, Video; GameFile: its name
    std::string via;                 // TapKind, Autoplay: "kp", "block" or "pad" plays with those, not taps
    bool areas = false;              // Shot: outline the tap areas and the slots
    int64_t checkEvery = 0;          // Autoplay: check the redraw about every this many paints (0: never)
    int16_t left = 0, top = 0, right = 0, bottom = 0;  // Remainder (Remainder's state is `name`)
};

// Parses one line; nullopt with `error` set for a line that is not a command. A blank or comment
// line gives a command with `blank` set.
struct Parsed {
    bool blank = false;
    Command command;
};
std::optional<Parsed> ParseLine(std::string_view line, std::string& error);

// The pad's buttons as scripts name them, by PadButton number.
inline constexpr const char* kPadButtonNames[] = {"a",     "b",  "x",    "y",    "back",
                                                  "start", "up", "down", "left", "right"};
// A stick position as a script writes it, -1 to 1 with six decimals, and back: the two round-trip.
std::string StickText(int16_t value);
int16_t StickValue(double position);

// The longest script line read; no command comes near it.
inline constexpr size_t kMaxLineBytes = 65536;

// Reads one line (without its '\n') of at most kMaxLineBytes: a longer one (a file of zeros, a
// binary) is not read into memory whole.
enum class LineRead { Line, End, TooLong };
LineRead ReadScriptLine(std::istream& in, std::string& line);

// The key code a Key command names: a button of the handheld (up, down, left, right, a, b, c,
// start), Enter, a key beyond the handheld's (the keypad's kp1 .. kp9, the letter block by its
// QWERTY letters or as block-LETTER, space, p, pause), or a decimal key code; none for anything else.
std::optional<int> KeyCodeNamed(const std::string& name);

}  // namespace bonko::play
