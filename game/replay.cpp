// Reading a recording into frames, and the replay's clock.
#include "game/replay.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "game/play_script.h"
#include "platform/display.h"
#include "platform/window.h"

namespace bonko::play {
namespace {

// True when a press of `code` ends the game: buttons C and Start close its window.
bool ClosesTheGame(int code) {
    // The casts keep the low 16 bits of each key code, so a `code` outside 0 to 65535 matches
    // neither button.
    const platform::KeyList keys = platform::GetDefaultKeys(platform::kPortraitKeys);
    return code == uint16_t(keys.c.keyCode) || code == uint16_t(keys.start.keyCode);
}

}  // namespace

// One pass over the lines: inputs gather in `pending` until a frame line takes them, so a tap
// followed by a frame of 20 ms becomes one frame with two inputs and ms = 20. Inputs after the
// last frame line belong to no frame and are dropped.
std::optional<Recording> ReadRecording(std::istream& in, std::string& error) {
    Recording r;
    std::vector<ReplayInput> pending;
    std::string line;
    int number = 0;
    // `why` may be `error` itself, as after a failed ParseLine: the new text is built whole before
    // it is assigned, so the old one is still intact when read.
    auto fail = [&](const std::string& why) {
        error = "line " + std::to_string(number) + ": " + why;
        return std::nullopt;
    };
    auto stylus = [&](uint32_t message, int16_t x, int16_t y) {
        pending.push_back({message, 0, platform::PackPoint(x, y)});
    };
    bool ended = false;
    // `ended` is tested before the next read, so lines after the end of the play are neither
    // parsed nor able to fail the recording.
    for (LineRead read; !ended && (read = ReadScriptLine(in, line)) != LineRead::End;) {
        // Blank and overlong lines count too, which keeps the number in an error equal to the
        // line's place in the file.
        ++number;
        if (read == LineRead::TooLong)
            return fail("a line longer than " + std::to_string(kMaxLineBytes) + " bytes");
        const auto parsed = ParseLine(line, error);
        if (!parsed) return fail(error);
        if (parsed->blank) continue;
        const Command& c = parsed->command;
        switch (c.op) {
            case Op::StartTick:
                if (!r.frames.empty() || !pending.empty() || r.startTick)
                    return fail("start-tick belongs before the first frame and input");
                r.startTick = uint32_t(c.ms);
                break;
            case Op::Frame:
                r.frames.push_back({std::move(pending), int32_t(c.ms)});
                // The next frame must start without inputs, whatever the move left behind.
                pending.clear();
                break;
            case Op::Tap:
                stylus(platform::kMsgStylusDown, c.x, c.y);
                stylus(platform::kMsgStylusUp, c.x, c.y);
                break;
            case Op::Pen:
                stylus(c.secondary ? (c.down ? platform::kMsgAltStylusDown : platform::kMsgAltStylusUp)
                                   : (c.down ? platform::kMsgStylusDown : platform::kMsgStylusUp),
                       c.x, c.y);
                break;
            case Op::Key: {
                const auto code = KeyCodeNamed(c.name);
                if (!code) return fail("unknown key '" + c.name + "'");
                // The closing press itself is not queued; a release of the same key is an ordinary
                // input.
                if (c.down && ClosesTheGame(*code)) {
                    ended = true;
                    break;
                }
                pending.push_back({c.down ? platform::kMsgKeyDown : platform::kMsgKeyUp, uintptr_t(*code),
                                   c.ctrl ? platform::kKeyCtrlDown : 0});
                break;
            }
            case Op::Pad:
                if (c.name == "stick") {
                    pending.push_back({platform::kMsgPadStick, platform::PackStick(c.stickX, c.stickY), 0});
                    break;
                }
                for (size_t b = 0; b < std::size(kPadButtonNames); ++b)
                    if (c.name == kPadButtonNames[b])
                        pending.push_back(
                            {c.down ? platform::kMsgPadButtonDown : platform::kMsgPadButtonUp, b, 0});
                break;
            case Op::Version:
                r.version = c.name;
                r.logic = c.value;
                break;
            case Op::GameFile:
                r.gameFiles.emplace_back(c.file, c.value);
                break;
            case Op::Check:
                // The count is of frames already read: a check after the third frame line gets 3,
                // and inputs still pending are not part of the state it describes. Counts
                // therefore never decrease along `checks`.
                r.checks.push_back({r.frames.size(), c.value});
                break;
            case Op::Focus:
                pending.push_back({c.name == "lose"        ? platform::kMsgKillFocus
                                   : c.name == "hibernate" ? platform::kMsgHibernate
                                                           : platform::kMsgSetFocus,
                                   0, 0});
                break;
            case Op::Quit:
                ended = true;
                break;
            case Op::Run:
            case Op::Until:
            case Op::Autoplay:
            case Op::TapKind:
            case Op::Await: {
                // Without a space, find gives npos and substr takes the whole line. A line
                // starting with "run " is reported as 'run'.
                std::string why = line.substr(0, line.find(' '));
                why.insert(0, 1, '\'');
                why.append("' is a command of a bonko-sim script, not of a recorded play");
                return fail(why);
            }
            default:  // the looks: print, expect, shot, match, check-redraw, redraw-remainder, caption
                break;
        }
    }
    // Also reached when the play ends before its first frame line; no single line is to blame, so
    // the message has no number.
    if (r.frames.empty()) {
        error = "no frame: not a recorded play";
        return std::nullopt;
    }
    return r;
}

std::optional<Recording> LoadRecording(const std::string& path, std::string& error) {
    std::error_code failed;
    // The error_code overload does not throw: a path that cannot be examined counts as no
    // directory and is left for the open below to judge.
    if (std::filesystem::is_directory(path, failed)) {
        error = "a directory, not a recording";
        return std::nullopt;
    }
    const auto size = std::filesystem::file_size(path, failed);
    // When the size cannot be told, the limit is skipped and reading goes ahead. A file of exactly
    // the limit is accepted.
    if (!failed && size > kMaxRecordingBytes) {
        error = "longer than any recording (" + std::to_string(kMaxRecordingBytes >> 20) + " MB)";
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot be read";
        return std::nullopt;
    }
    return ReadRecording(in, error);
}

// Time is credited at the current speed and then capped. At 2x with a next frame of 20 ms, 1000 ms
// passing would owe 2000, but the cap leaves 20 + 250 * 2 = 520. Time passing while paused is not
// credited, so resuming does not jump ahead.
void ReplayClock::Pass(int32_t ms, int32_t nextFrameMs) {
    if (paused_ || ms <= 0) return;
    owed_ += int64_t(ms) * speed();
    // A frame longer than the lag allowed (the loading screen's pause) is still waited out whole.
    owed_ = std::min<int64_t>(owed_, int64_t(std::max(nextFrameMs, 0)) + kMostBehindMs * speed());
}

// What is left over carries to later calls: with 50 ms owed, two frames of 20 ms are taken and a
// third is refused, leaving 10.
bool ReplayClock::Take(int32_t ms) {
    if (paused_ || owed_ < ms) return false;
    // A negative length must not add time; `owed_` never drops below zero.
    owed_ -= std::max(ms, 0);
    return true;
}

}  // namespace bonko::play
