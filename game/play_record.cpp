// Writing a play as a play script.
#include "game/play_record.h"

#include <iterator>

#include "game/input_translator.h"
#include "game/play_script.h"

namespace bonko::play {
namespace {

// More inputs than this without a frame between them (a window that is not painted): the print
// then goes at the end, after them.
constexpr size_t kMaxHeldLines = 10000;

}  // namespace

std::optional<std::string> MessageLine(const platform::Message& m) {
    using namespace platform;
    char line[64];
    switch (m.message) {
        case kMsgStylusDown:
        case kMsgStylusUp:
        case kMsgAltStylusDown:
        case kMsgAltStylusUp:
            // A tap the translator made from a key or the pad above: the replay makes it again
            // from that line, so it is written down only to be read.
            std::snprintf(line, sizeof line, "%s%s %s %d %d",
                          m.first == kTranslatedTap ? "# translated: " : "",
                          m.message == kMsgStylusDown || m.message == kMsgStylusUp ? "pen" : "alt",
                          m.message == kMsgStylusDown || m.message == kMsgAltStylusDown ? "down" : "up",
                          PointX(m.second), PointY(m.second));
            return line;
        case kMsgKeyDown:
        case kMsgKeyUp:
            std::snprintf(line, sizeof line, "key %u %s%s", unsigned(m.first & 0xFFFF),
                          m.message == kMsgKeyDown ? "down" : "up", (m.second & kKeyCtrlDown) ? " ctrl" : "");
            return line;
        case kMsgPadButtonDown:
        case kMsgPadButtonUp: {
            const uintptr_t button = m.first & 0xFFFF;
            if (button >= std::size(kPadButtonNames)) return std::nullopt;  // none a backend sends
            std::snprintf(line, sizeof line, "pad %s %s", kPadButtonNames[button],
                          m.message == kMsgPadButtonDown ? "down" : "up");
            return line;
        }
        case kMsgPadStick:
            return "pad stick " + StickText(StickX(m.first)) + " " + StickText(StickY(m.first));
        case kMsgSetFocus:
            return "focus gain";
        case kMsgKillFocus:
            return "focus lose";
        case kMsgHibernate:
            return "focus hibernate";
        case kMsgClose:
            return "quit";
        default:
            return std::nullopt;
    }
}

bool Recorder::Open(const std::string& path) {
    Close();
    file_ = std::fopen(path.c_str(), "w");
    if (!file_) return false;
    frames_ = 0;
    sinceCheckMs_ = 0;
    Line("# A play recorded by bonko --record; replay: bonko-sim --install-dir DIR FILE", true);
    return true;
}

void Recorder::Header(const std::vector<GameFile>& files) {
    Line(std::string("version ") + GameVersion() + " " + LogicIdentity(), true);
    for (const GameFile& f : files)
        Line("game-file " + f.name + " " + f.sha256, true);
}

void Recorder::StartTick(uint32_t tick) {
    Line("start-tick " + std::to_string(tick), true);
}

void Recorder::Frame(int32_t elapsedMs) {
    if (!file_) return;
    ++frames_;
    sinceCheckMs_ += elapsedMs > 0 ? elapsedMs : 0;
    Line("frame " + std::to_string(elapsedMs), true);
}

void Recorder::Check(const std::string& stateHash) {
    if (!file_) return;
    sinceCheckMs_ = 0;
    Line("check " + std::to_string(frames_) + " " + stateHash, true);
}

void Recorder::Message(const platform::Message& message) {
    if (const auto line = MessageLine(message)) Line(*line, false);
}

void Recorder::Line(const std::string& text, bool isMark) {
    if (!file_) return;
    std::fputs(text.c_str(), file_);
    std::fputc('\n', file_);
    std::fflush(file_);
    if (isMark) {
        // Taken after the newline, so the print starts on a line of its own.
        mark_ = std::ftell(file_);
        sinceMark_.clear();
    } else if (mark_ >= 0 && sinceMark_.size() < kMaxHeldLines) {
        sinceMark_.push_back(text);
    } else {
        // Reached by the first input past the limit. Later inputs land here too, until the next
        // frame sets a fresh mark; their lines are already in the file.
        mark_ = -1;
        sinceMark_.clear();
    }
}

void Recorder::Close() {
    if (!file_) return;
    // The lines after the mark are written again after the print: the file only grows.
    if (mark_ >= 0 && std::fseek(file_, mark_, SEEK_SET) == 0) {
        // Overwrites from the mark: "frame 20", "pen down 1 2" becomes "frame 20", "print", "pen
        // down 1 2".
        std::fputs("print\n", file_);
        for (const std::string& line : sinceMark_) {
            std::fputs(line.c_str(), file_);
            std::fputc('\n', file_);
        }
    } else {
        std::fseek(file_, 0, SEEK_END);
        std::fputs("print\n", file_);
    }
    std::fclose(file_);
    // Makes a second Close, such as the destructor's, do nothing.
    file_ = nullptr;
    mark_ = -1;
    sinceMark_.clear();
}

}  // namespace bonko::play
