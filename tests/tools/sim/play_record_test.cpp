// The play record: each input message becomes the script line that the replay turns back into the
// same message, nothing else is written, and the recording ends with a print after its last frame
// (the inputs no frame handled after it), so that the replay shows where the play ended.
#include <gtest/gtest.h>

#include "game/input_translator.h"
#include "game/play_record.h"
#include "game/play_script.h"
#include "tests/support/scratch.h"

namespace bonko::play {
namespace {

using namespace platform;

struct Case {
    Message message;
    const char* line;
};

TEST(PlayRecord, EachInputIsTheLineThatParsesBackToIt) {
    const Case cases[] = {
        {{nullptr, kMsgStylusDown, 0, PackPoint(50, 234)}, "pen down 50 234"},
        {{nullptr, kMsgStylusUp, 0, PackPoint(-3, 400)}, "pen up -3 400"},
        {{nullptr, kMsgAltStylusDown, 0, PackPoint(1, 2)}, "alt down 1 2"},
        {{nullptr, kMsgAltStylusUp, 0, PackPoint(239, 319)}, "alt up 239 319"},
        {{nullptr, kMsgKeyDown, 81, kKeyCtrlDown}, "key 81 down ctrl"},
        {{nullptr, kMsgKeyUp, 0x10025, 0}, "key 37 up"},  // only the key code's 16 bits
        {{nullptr, kMsgSetFocus, 0, 0}, "focus gain"},
        {{nullptr, kMsgKillFocus, 0, 0}, "focus lose"},
        {{nullptr, kMsgHibernate, 0, 0}, "focus hibernate"},
        {{nullptr, kMsgClose, 0, 0}, "quit"},
        {{nullptr, kMsgPadButtonDown, uintptr_t(PadButton::a), 0}, "pad a down"},
        {{nullptr, kMsgPadButtonUp, uintptr_t(PadButton::right), 0}, "pad right up"},
        {{nullptr, kMsgPadButtonDown, uintptr_t(PadButton::start), 0}, "pad start down"},
        {{nullptr, kMsgPadStick, PackStick(32767, -32767), 0}, "pad stick 1.000000 -1.000000"},
        {{nullptr, kMsgPadStick, PackStick(0, 12345), 0}, "pad stick 0.000000 0.376751"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const auto line = MessageLine(c.message);
        ASSERT_TRUE(line);
        EXPECT_EQ(*line, c.line);
        std::string error;
        const auto parsed = ParseLine(*line, error);
        ASSERT_TRUE(parsed) << error;
        const Command& command = parsed->command;
        switch (c.message.message) {
            case kMsgStylusDown:
            case kMsgStylusUp:
            case kMsgAltStylusDown:
            case kMsgAltStylusUp:
                EXPECT_EQ(command.op, Op::Pen);
                EXPECT_EQ(command.secondary, c.message.message >= kMsgAltStylusDown);
                EXPECT_EQ(command.down,
                          c.message.message == kMsgStylusDown || c.message.message == kMsgAltStylusDown);
                EXPECT_EQ(command.x, PointX(c.message.second));
                EXPECT_EQ(command.y, PointY(c.message.second));
                break;
            case kMsgKeyDown:
            case kMsgKeyUp:
                EXPECT_EQ(command.op, Op::Key);
                EXPECT_EQ(command.name, std::to_string(c.message.first & 0xFFFF));
                EXPECT_EQ(command.down, c.message.message == kMsgKeyDown);
                EXPECT_EQ(command.ctrl, (c.message.second & kKeyCtrlDown) != 0);
                break;
            case kMsgClose:
                EXPECT_EQ(command.op, Op::Quit);
                break;
            case kMsgPadButtonDown:
            case kMsgPadButtonUp:
                EXPECT_EQ(command.op, Op::Pad);
                EXPECT_EQ(command.name, kPadButtonNames[c.message.first]);
                EXPECT_EQ(command.down, c.message.message == kMsgPadButtonDown);
                break;
            case kMsgPadStick:
                EXPECT_EQ(command.op, Op::Pad);
                EXPECT_EQ(command.name, "stick");
                EXPECT_EQ(command.stickX, StickX(c.message.first));
                EXPECT_EQ(command.stickY, StickY(c.message.first));
                break;
            default:
                EXPECT_EQ(command.op, Op::Focus);
        }
    }
    // What the program makes again by itself on replay is not written.
    for (const uint32_t message : {kMsgPaint, kMsgTimer, kMsgCommand, kMsgStylusMove, kMsgCreate, kMsgQuit})
        EXPECT_FALSE(MessageLine({nullptr, message, 0, 0})) << message;
}

// A tap the translator made from a key or the pad is written only as a comment: the replay makes
// it again from the key's own line, once.
TEST(PlayRecord, ATapMadeFromAKeyIsACommentOnly) {
    const auto line = MessageLine({nullptr, kMsgStylusDown, kTranslatedTap, PackPoint(131, 91)});
    ASSERT_TRUE(line);
    EXPECT_EQ(*line, "# translated: pen down 131 91");
    std::string error;
    const auto parsed = ParseLine(*line, error);
    ASSERT_TRUE(parsed) << error;
    EXPECT_TRUE(parsed->blank);
}

// Every stick position the seam carries comes back from its line exactly.
TEST(PlayRecord, EveryStickPositionRoundTrips) {
    for (int v = -32767; v <= 32767; ++v)
        ASSERT_EQ(StickValue(std::stod(StickText(int16_t(v)))), v);
}

TEST(PlayRecord, ThePrintGoesAfterTheLastFrameAndBeforeTheInputsNoFrameHandled) {
    test::ScratchDir dir;
    const std::string path = dir / "play.sim";
    {
        Recorder recorder;
        ASSERT_TRUE(recorder.Open(path));
        recorder.StartTick(1000);
        recorder.Message({nullptr, kMsgStylusDown, 0, PackPoint(10, 20)});
        recorder.Message({nullptr, kMsgPaint, 0, 0});
        recorder.Frame(20);
        recorder.Frame(17);
        // Everything is in the file as it happens: a crash leaves the play up to it.
        EXPECT_EQ(test::ReadFile(path).substr(test::ReadFile(path).find('\n') + 1),
                  "start-tick 1000\npen down 10 20\nframe 20\nframe 17\n");
        recorder.Message({nullptr, kMsgKeyDown, 81, kKeyCtrlDown});
        recorder.Message({nullptr, kMsgClose, 0, 0});
        recorder.Close();
        EXPECT_FALSE(recorder.active());
    }
    const std::string text = test::ReadFile(path);
    ASSERT_EQ(text.rfind("# ", 0), 0u) << text;  // a comment naming how to replay it
    EXPECT_EQ(text.substr(text.find('\n') + 1),
              "start-tick 1000\npen down 10 20\nframe 20\nframe 17\nprint\nkey 81 down ctrl\nquit\n");
    std::string error;
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = text.find('\n', at);
        EXPECT_TRUE(ParseLine(text.substr(at, end - at), error) || text.compare(at, 11, "start-tick ") == 0)
            << error;
        at = end + 1;
    }
}

TEST(PlayRecord, APlayWithoutFramesPrintsAfterItsStartAndAnUnwritableFileIsRefused) {
    test::ScratchDir dir;
    const std::string path = dir / "short.sim";
    {
        Recorder recorder;  // closed by its destructor, as at the process's end
        ASSERT_TRUE(recorder.Open(path));
        recorder.StartTick(7);
        recorder.Message({nullptr, kMsgKillFocus, 0, 0});
    }
    const std::string text = test::ReadFile(path);
    EXPECT_EQ(text.substr(text.find('\n') + 1), "start-tick 7\nprint\nfocus lose\n");

    Recorder refused;
    EXPECT_FALSE(refused.Open(dir.path()));  // a directory
    EXPECT_FALSE(refused.Open(dir / "missing/play.sim"));
    EXPECT_FALSE(refused.active());
    refused.Frame(20);  // nothing to write to: no effect
    refused.Close();
}

}  // namespace
}  // namespace bonko::play
