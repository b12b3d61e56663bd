// Parsing the play script's lines.
#include "game/play_script.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <utility>
#include <vector>

#include "game/game.h"
#include "platform/display.h"
#include "platform/keys.h"

namespace bonko::play {
namespace {

// Turns the text of a play script into commands, one line at a time. ReadScriptLine takes a line
// from the stream; ParseLine cuts off its comment, splits it into words, picks a branch by the
// first word and checks the operands with the small readers above it. The result is a filled
// Command, a blank mark, or an error text with the usage. KeyCodeNamed is a separate step that
// turns a key's name into its code, and StickText with StickValue convert stick positions both
// ways. No state is kept between calls.
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < line.size()) {
        // A carriage return counts as a blank, so scripts with CRLF line ends split into the same
        // words.
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r'))
            ++i;
        if (i >= line.size()) break;
        size_t end = i;
        while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != '\r')
            ++end;
        // The words are views into the caller's line, which is why ParseLine copies into strings
        // whatever it stores in the command.
        words.push_back(line.substr(i, end - i));
        i = end;
    }
    return words;
}

// OutOfRange is kept apart from NotANumber so that the error can name the offending number and its
// limits.
enum class Read { Ok, NotANumber, OutOfRange };

// Reads a whole word as a number from low to high, both included; out is written only on Ok, so a
// failed read leaves the command's default in place.
template <typename T>
Read Number(std::string_view word, T& out, T low, T high) {
    T value{};
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    // The end is checked even when the value overflows, since from_chars still moves past all the
    // digits: twenty nines are OutOfRange, but twenty nines followed by an x are NotANumber.
    if (end != word.data() + word.size() || (error != std::errc{} && error != std::errc::result_out_of_range))
        return Read::NotANumber;
    if (error == std::errc::result_out_of_range || value < low || value > high) return Read::OutOfRange;
    out = value;
    return Read::Ok;
}

// A character kind as a script names it: the dumps' name in lower case.
std::optional<CharacterKind> KindNamed(std::string_view word) {
    // Walks the enumerators from Boss to Ceo, so a kind declared outside that span would not be
    // recognised here or listed by KindChoices.
    for (int k = int(CharacterKind::Boss); k <= int(CharacterKind::Ceo); ++k) {
        const std::string_view name = CharacterKindName(CharacterKind(k));
        bool same = name.size() == word.size();
        // Only the kind's name is lowered, not the script's word, so a word with capitals does not
        // match.
        for (size_t i = 0; same && i < name.size(); ++i)
            same = char(std::tolower(uint8_t(name[i]))) == word[i];
        if (same) return CharacterKind(k);
    }
    return std::nullopt;
}

// The kinds a script may name, as its usage lines write them.
std::string KindChoices() {
    std::string choices;
    for (int k = int(CharacterKind::Boss); k <= int(CharacterKind::Ceo); ++k) {
        if (!choices.empty()) choices += '|';
        for (const char ch : std::string_view(CharacterKindName(CharacterKind(k))))
            choices += char(std::tolower(uint8_t(ch)));
    }
    return choices;
}

// What a tapkind or autoplay plays with instead of taps.
bool IsVia(std::string_view word) {
    return word == "kp" || word == "block" || word == "pad";
}

// A stick position: a decimal from -1 to 1.
bool StickNumber(std::string_view word, int16_t& out) {
    double value = 0;
#if defined(__cpp_lib_to_chars)
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    // The range test is written as a negation so that NaN, which from_chars can read and which
    // fails every comparison, is refused too.
    if (end != word.data() + word.size() || error != std::errc{} || !(value >= -1.0 && value <= 1.0))
        return false;
#else
    // A C++ library without floating-point from_chars (the browser build's): strtod on a copy,
    // the sign and hexadecimal forms from_chars refuses refused here too.
    const std::string text(word);
    // strtod needs a terminated string, which a view into the line does not give. Refusing x and n
    // shuts out hexadecimal forms as well as "nan" and "inf".
    char* end = nullptr;
    if (text.empty() || text[0] == '+' || text.find_first_of("xXnN") != std::string::npos) return false;
    value = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size() || !(value >= -1.0 && value <= 1.0)) return false;
#endif
    out = StickValue(value);
    return true;
}

// Accepts lower-case digits only, the form in which FileSha256 and StateHash write theirs.
bool IsHex(std::string_view word, size_t length) {
    if (word.size() != length) return false;
    for (const char ch : word)
        if (!((ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f'))) return false;
    return true;
}

}  // namespace

// Six decimals are enough for StickValue to get the same integer back for -32767 to 32767, since
// neighbouring values lie about 0.00003 apart. For example, 16384 is written as 0.500015, which
// times 32767 is 16383.99 and rounds to 16384.
std::string StickText(int16_t value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6f", double(value) / 32767.0);
    return text;
}

// The position must already lie within -1 to 1, as StickNumber ensures, for the result to fit 16
// bits. Halves round away from zero: 0.5 gives 16383.5 and so 16384.
int16_t StickValue(double position) {
    return int16_t(std::lround(position * 32767.0));
}

// Returns the command, or nullopt with error set; on success error is left untouched. Each branch
// tests the word count before it indexes a word, and relies on || and && stopping early, so the
// order of the conditions matters.
std::optional<Parsed> ParseLine(std::string_view line, std::string& error) {
    // A # starts a comment wherever it stands, even inside a word. The recorder's "# translated:"
    // lines therefore read as blank and are not played a second time.
    if (const size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
    const std::vector<std::string_view> w = Words(line);
    Parsed parsed;
    if (w.empty()) {
        parsed.blank = true;
        return parsed;
    }
    Command& c = parsed.command;
    const std::string_view verb = w[0];
    const size_t n = w.size();
    std::string outOfRange;  // the first number outside its range, said before the usage
    // Yields nullopt so that a branch can report and return in one statement. "tap 40000 5" gives
    // "40000 is out of range (-32768 to 32767); usage: tap X Y".
    auto fail = [&](std::string_view usage) -> std::optional<Parsed> {
        error = outOfRange.empty() ? "usage: " + std::string(usage)
                                   : outOfRange + "; usage: " + std::string(usage);
        return std::nullopt;
    };
    // The caller must have checked that word i exists. Both kinds of failure return false, but
    // only a number out of range leaves a note for fail.
    auto number = [&]<typename T>(size_t i, T& out, T low, T high) {
        const Read read = Number<T>(w[i], out, low, high);
        if (read == Read::OutOfRange && outOfRange.empty())
            outOfRange = std::string(w[i]) + " is out of range (" + std::to_string(low) + " to " +
                         std::to_string(high) + ")";
        return read == Read::Ok;
    };
    auto ms = [&](size_t i, int64_t& out, int64_t low) { return number(i, out, low, kMaxMs); };
    auto coordinate = [&](size_t i, int16_t& out) {
        return number(i, out, int16_t(INT16_MIN), int16_t(INT16_MAX));
    };

    if (verb == "start-tick") {
        c.op = Op::StartTick;
        // The tick is unsigned 32-bit but is held in a signed 64-bit field, so the upper half of
        // its range stays positive.
        if (n != 2 || !number(1, c.ms, int64_t(0), int64_t(UINT32_MAX))) return fail("start-tick N");
    } else if (verb == "frame") {
        c.op = Op::Frame;
        if (n != 2 || !ms(1, c.ms, 0)) return fail("frame MS");
    } else if (verb == "run") {
        c.op = Op::Run;
        // A missing STEP keeps the command's default. A given one starts at 1, because a step of
        // zero would not move time on.
        if (n < 2 || n > 3 || !ms(1, c.ms, 0) || (n == 3 && !ms(2, c.step, 1))) return fail("run MS [STEP]");
    } else if (verb == "autoplay") {
        c.op = Op::Autoplay;
        constexpr const char* kUsage =
            "autoplay MS [STEP] [via kp|block|pad] [check-redraw-every N] [until PATH VALUE]";
        size_t i = 1;
        if (n < 2 || !ms(i++, c.ms, 0)) return fail(kUsage);
        // STEP has no keyword of its own: a third word that is none of the three keywords must be
        // the step, so a misspelt keyword ends in the usage.
        if (i < n && w[i] != "until" && w[i] != "check-redraw-every" && w[i] != "via" && !ms(i++, c.step, 1))
            return fail(kUsage);
        // The options are looked for once each and in the usage's order. In "autoplay 60000 via kp
        // until PATH VALUE", i goes from 2 to 4 here, and the three words left are the until
        // clause.
        if (i < n && w[i] == "via") {
            if (i + 1 >= n || !IsVia(w[i + 1])) return fail(kUsage);
            c.via = std::string(w[i + 1]);
            i += 2;
        }
        if (i < n && w[i] == "check-redraw-every") {
            if (i + 1 >= n || !number(i + 1, c.checkEvery, int64_t(1), int64_t(1000000))) return fail(kUsage);
            i += 2;
        }
        if (i < n) {
            // Whatever remains must be exactly the until clause, which also catches options out of
            // order, repeated or unknown.
            if (w[i] != "until" || n - i != 3) return fail(kUsage);
            c.path = std::string(w[i + 1]);
            c.value = std::string(w[i + 2]);
        }
    } else if (verb == "until") {
        c.op = Op::Until;
        if (n < 2 || n > 4) return fail("until STATE [LIMIT] [STEP]");
        // The state's name is passed on as written; an unknown one is not an error at this stage.
        c.name = std::string(w[1]);
        if ((n >= 3 && !ms(2, c.limit, 0)) || (n == 4 && !ms(3, c.step, 1)))
            return fail("until STATE [LIMIT] [STEP]");
    } else if (verb == "tap") {
        c.op = Op::Tap;
        if (n != 3 || !coordinate(1, c.x) || !coordinate(2, c.y)) return fail("tap X Y");
    } else if (verb == "pen" || verb == "alt") {
        c.op = Op::Pen;
        c.secondary = verb == "alt";
        if (n != 4 || (w[1] != "down" && w[1] != "up") || !coordinate(2, c.x) || !coordinate(3, c.y))
            return fail("pen|alt down|up X Y");
        c.down = w[1] == "down";
    } else if (verb == "key") {
        c.op = Op::Key;
        if (n < 3 || n > 4 || (w[2] != "down" && w[2] != "up") || (n == 4 && w[3] != "ctrl"))
            return fail("key NAME down|up [ctrl]");
        // The name is not looked up here, so a key that KeyCodeNamed does not know still parses.
        c.name = std::string(w[1]);
        c.down = w[2] == "down";
        c.ctrl = n == 4;
    } else if (verb == "pad") {
        c.op = Op::Pad;
        constexpr const char* kUsage = "pad a|b|x|y|back|start|up|down|left|right down|up, pad stick X Y";
        // The stick is told apart by its four words, since a button takes three. In "pad up down"
        // the first word is the button and the second says that it is pressed.
        if (n == 4 && w[1] == "stick") {
            if (!StickNumber(w[2], c.stickX) || !StickNumber(w[3], c.stickY)) return fail(kUsage);
            c.name = "stick";
        } else {
            if (n != 3 || (w[2] != "down" && w[2] != "up")) return fail(kUsage);
            bool known = false;
            // MessageLine writes its button names from this same table, so a recorded button line
            // is accepted here.
            for (const char* name : kPadButtonNames)
                known = known || w[1] == name;
            if (!known) return fail(kUsage);
            c.name = std::string(w[1]);
            c.down = w[2] == "down";
        }
    } else if (verb == "tapkind") {
        c.op = Op::TapKind;
        // A wrong word count, a bad via and an unknown kind all end as an empty kind, so one test
        // below covers them.
        const auto kind = n == 2 || (n == 4 && w[2] == "via" && IsVia(w[3])) ? KindNamed(w[1]) : std::nullopt;
        if (!kind) return fail("tapkind " + KindChoices() + " [via kp|block|pad]");
        if (n == 4) c.via = std::string(w[3]);
        c.name = std::string(w[1]);
        c.kind = *kind;
    } else if (verb == "focus") {
        c.op = Op::Focus;
        if (n != 2 || (w[1] != "lose" && w[1] != "gain" && w[1] != "hibernate"))
            return fail("focus lose|gain|hibernate");
        c.name = std::string(w[1]);
    } else if (verb == "caption") {
        c.op = Op::Caption;
        if (n != 2 || (w[1] != "on" && w[1] != "off")) return fail("caption on|off");
        // The command has no field for a caption switch here; down carries it, true for on.
        c.down = w[1] == "on";
    } else if (verb == "await") {
        c.op = Op::Await;
        // KindNamed is called only when the word count fits, so w[1] exists; the count also bounds
        // the optional LIMIT and STEP.
        const auto kind = n >= 2 && n <= 4 ? KindNamed(w[1]) : std::nullopt;
        if (!kind || (n >= 3 && !ms(2, c.limit, 0)) || (n == 4 && !ms(3, c.step, 1)))
            return fail("await " + KindChoices() + " [LIMIT] [STEP]");
        c.name = std::string(w[1]);
        c.kind = *kind;
    } else if (verb == "print") {
        c.op = Op::Print;
        // With no words after the verb the list stays empty, which is the form the recorder writes
        // at the end of a play.
        for (size_t i = 1; i < n; ++i)
            c.paths.emplace_back(w[i]);
    } else if (verb == "expect") {
        c.op = Op::Expect;
        if (n != 3) return fail("expect PATH VALUE");
        c.path = std::string(w[1]);
        c.value = std::string(w[2]);
    } else if (verb == "shot") {
        c.op = Op::Shot;
        if (n < 2 || n > 3 || (n == 3 && w[2] != "areas")) return fail("shot FILE.png|FILE.bmp [areas]");
        c.file = std::string(w[1]);
        c.areas = n == 3;
    } else if (verb == "match") {
        c.op = Op::Match;
        if (n != 2) return fail("match FILE.png");
        c.file = std::string(w[1]);
    } else if (verb == "check-redraw") {
        c.op = Op::CheckRedraw;
        if (n != 1) return fail("check-redraw");
    } else if (verb == "redraw-remainder") {
        c.op = Op::Remainder;
        constexpr const char* kUsage = "redraw-remainder STATE LEFT TOP RIGHT BOTTOM";
        if (n != 6) return fail(kUsage);
        c.name = std::string(w[1]);
        // The edges must be strictly in order, so a rectangle without width or height is refused.
        if (!coordinate(2, c.left) || !coordinate(3, c.top) || !coordinate(4, c.right) ||
            !coordinate(5, c.bottom) || c.left >= c.right || c.top >= c.bottom)
            return fail(kUsage);
    } else if (verb == "version") {
        c.op = Op::Version;
        if (n != 3) return fail("version VERSION LOGIC");
        c.name = std::string(w[1]);
        c.value = std::string(w[2]);
    } else if (verb == "game-file") {
        c.op = Op::GameFile;
        // The two accepted forms are those FileSha256 returns: 64 digits for a digest of 32 bytes,
        // or "missing" for a file that could not be read.
        if (n != 3 || (w[2] != "missing" && !IsHex(w[2], 64))) return fail("game-file NAME SHA256|missing");
        c.file = std::string(w[1]);
        c.value = std::string(w[2]);
    } else if (verb == "check") {
        c.op = Op::Check;
        // FRAME is the number of frame lines written before the check, as Recorder counts them,
        // and HASH has the 16 digits of StateHash.
        if (n != 3 || !number(1, c.frame, int64_t(0), INT64_MAX) || !IsHex(w[2], 16))
            return fail("check FRAME HASH");
        c.value = std::string(w[2]);
    } else if (verb == "video") {
        c.op = Op::Video;
        if (n < 2 || n > 3 || (n == 3 && !number(2, c.scale, int64_t(1), int64_t(8))))
            return fail("video FILE.webm [SCALE]");
        c.file = std::string(w[1]);
    } else if (verb == "quit") {
        c.op = Op::Quit;
        if (n != 1) return fail("quit");
    } else {
        error = "unknown command '" + std::string(verb) + "'";
        return std::nullopt;
    }
    return parsed;
}

// Reads one line without its newline, never holding more than kMaxLineBytes. On TooLong the excess
// byte has been taken and the rest of the line is still in the stream, so the next call would
// start in the middle of it.
LineRead ReadScriptLine(std::istream& in, std::string& line) {
    line.clear();
    std::streambuf* from = in.rdbuf();
    // Tells an empty line from the end of the stream: "\n" gives Line with empty text, and so does
    // a last line without a newline give Line, while End means that no byte was left.
    bool any = false;
    for (;;) {
        // Reading from the buffer directly leaves the stream's own state flags as they are. The
        // int result keeps a byte of 255 distinct from the end.
        const int c = from ? from->sbumpc() : std::char_traits<char>::eof();
        if (c == std::char_traits<char>::eof()) break;
        any = true;
        if (c == '\n') break;
        if (line.size() >= kMaxLineBytes) return LineRead::TooLong;
        line += char(c);
    }
    return any ? LineRead::Line : LineRead::End;
}

// Tries the fixed names first, then kp1 to kp9, then the letter block and last a plain decimal
// code; the first match wins, and nullopt means that none fitted.
std::optional<int> KeyCodeNamed(const std::string& name) {
    const platform::KeyList keys = platform::GetDefaultKeys(platform::kPortraitKeys);
    const std::pair<const char*, int16_t> named[] = {
        {"up", keys.up.keyCode},        {"down", keys.down.keyCode},   {"left", keys.left.keyCode},
        {"right", keys.right.keyCode},  {"a", keys.a.keyCode},         {"b", keys.b.keyCode},
        {"c", keys.c.keyCode},          {"start", keys.start.keyCode}, {"enter", platform::kKeyReturn},
        {"space", platform::kKeySpace}, {"p", platform::kKeyP},        {"pause", platform::kKeyPause}};
    // Going through uint16_t turns a negative 16-bit code into 32768 to 65535, the same form in
    // which the recorder writes key codes.
    for (const auto& [n, code] : named)
        if (name == n) return int(uint16_t(code));
    if (name.size() == 3 && name.compare(0, 2, "kp") == 0 && name[2] >= '1' && name[2] <= '9')
        return platform::kKeyPad1 + (name[2] - '1');
    // The letter block by its QWERTY letters; "b" is the handheld's B above, so the block's B is
    // "block-b" (each of them may be written so).
    constexpr std::string_view kBlock = "rtyfghvbn";
    const std::string_view letter = name.size() == 7 && name.compare(0, 6, "block-") == 0
                                        ? std::string_view(name).substr(6)
                                        : std::string_view(name);
    // The position in kBlock is the offset from the first block key: "block-b" is at 7. A single
    // digit is not found here and goes on to be read as a key code.
    if (letter.size() == 1)
        if (const size_t at = kBlock.find(letter[0]); at != std::string_view::npos)
            return platform::kKeyBlock0 + int(at);
    // A key code in decimal digits alone: no sign ("-0", "+5"), no spaces.
    if (name.empty() || name.size() > 5 ||
        !std::all_of(name.begin(), name.end(), [](char d) { return d >= '0' && d <= '9'; }))
        return std::nullopt;
    // At most five digits get this far, so strtol cannot overflow; 65535 is the highest code
    // accepted and 65536 is refused.
    const long code = std::strtol(name.c_str(), nullptr, 10);
    if (code <= 0xFFFF) return int(code);
    return std::nullopt;
}

}  // namespace bonko::play
