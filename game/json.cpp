// Writing and looking up the state dumps' JSON values.
#include "game/json.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>

namespace bonko {
namespace {

// The length of the well-formed UTF-8 sequence at `at`, or 0 when its bytes are not one (a stray
// continuation byte, a cut or over-long sequence, a surrogate, a code point past U+10FFFF).
size_t Utf8Length(const std::string& s, size_t at) {
    const uint8_t lead = uint8_t(s[at]);
    if (lead < 0x80) return 1;
    size_t length;
    uint8_t low = 0x80, high = 0xBF;  // the allowed range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (at + length > s.size()) return 0;
    for (size_t i = 1; i < length; ++i) {
        const uint8_t b = uint8_t(s[at + i]);
        if (b < (i == 1 ? low : 0x80) || b > (i == 1 ? high : 0xBF)) return 0;
    }
    return length;
}

// A JSON string: always valid, whatever the bytes; each byte that is not part of well-formed UTF-8
// becomes U+FFFD.
void Quote(std::string& out, const std::string& s) {
    out += '"';
    for (size_t at = 0; at < s.size();) {
        const size_t length = Utf8Length(s, at);
        if (length == 0) {
            out += "\\ufffd";
            ++at;
            continue;
        }
        if (length > 1) {
            out.append(s, at, length);
            at += length;
            continue;
        }
        const char c = s[at++];
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (uint8_t(c) < 0x20) {
                    char escape[8];
                    std::snprintf(escape, sizeof escape, "\\u%04x", unsigned(uint8_t(c)));
                    out += escape;
                } else {
                    out += c;
                }
        }
    }
    out += '"';
}

// The shortest text that reads back as the same float: 1.3, not 1.29999995.
std::string FloatText(float f) {
    char buffer[32];
#if defined(__cpp_lib_to_chars)
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, f);
    // to_chars writes no terminator, so the string is built from the range up to end.
    return error == std::errc{} ? std::string(buffer, end) : "0";
#else
    // A C++ library without float to_chars (the browser build's): the fewest significant digits
    // that read back as the same float. The same digits, though a large or small value may be
    // written with an exponent where to_chars would not.
    for (int digits = 1; digits < 9; ++digits) {
        // For 1.3f one digit gives "1", which reads back as another value; two digits give "1.3"
        // and the loop stops. Nine digits are enough for any finite float, hence the fallback
        // below.
        std::snprintf(buffer, sizeof buffer, "%.*g", digits, double(f));
        if (std::strtof(buffer, nullptr) == f) return buffer;
    }
    std::snprintf(buffer, sizeof buffer, "%.9g", double(f));
    return buffer;
#endif
}

}  // namespace

// A value that is not yet an object is discarded and becomes an empty one first, so a default Json
// can be filled directly. Members keep the order of the calls, and a key added twice is stored
// twice.
Json& Json::Add(std::string key, Json value) {
    if (!std::holds_alternative<Object>(value_)) value_ = Object{};
    std::get<Object>(value_).emplace_back(std::move(key), std::move(value));
    return *this;
}

// Like Add, replaces anything that is not an array with an empty one before appending.
Json& Json::Push(Json value) {
    if (!std::holds_alternative<Array>(value_)) value_ = Array{};
    std::get<Array>(value_).push_back(std::move(value));
    return *this;
}

// Recurses through arrays and objects and writes no spaces or line breaks, for example
// {"a":[1,2]}.
std::string Json::Dump() const {
    std::string out;
    std::visit(
        [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::nullptr_t>) {
                out = "null";
            } else if constexpr (std::is_same_v<T, bool>) {
                out = v ? "true" : "false";
            } else if constexpr (std::is_same_v<T, int64_t>) {
                out = std::to_string(v);
            } else if constexpr (std::is_same_v<T, float>) {
                out = FloatText(v);
            } else if constexpr (std::is_same_v<T, std::string>) {
                Quote(out, v);
            } else if constexpr (std::is_same_v<T, Array>) {
                out += '[';
                for (size_t i = 0; i < v.size(); ++i) {
                    if (i) out += ',';
                    out += v[i].Dump();
                }
                out += ']';
            } else {
                out += '{';
                for (size_t i = 0; i < v.size(); ++i) {
                    if (i) out += ',';
                    Quote(out, v[i].first);
                    out += ':' + v[i].second.Dump();
                }
                out += '}';
            }
        },
        value_);
    return out;
}

// Takes one part off the path per turn and steps down into it: "characters.4.state" goes through a
// member, an index and a member. An empty path gives this value itself. A key that contains a dot
// cannot be reached. The result points into this tree and lasts only as long as the tree is left
// unchanged.
const Json* Json::Find(std::string_view path) const {
    const Json* at = this;
    while (!path.empty()) {
        const size_t dot = path.find('.');
        const std::string_view part = path.substr(0, dot);
        path = dot == std::string_view::npos ? std::string_view{} : path.substr(dot + 1);
        if (const auto* object = std::get_if<Object>(&at->value_)) {
            const Json* next = nullptr;
            // The search does not stop at a match, so the last of several equal keys wins.
            for (const auto& [key, value] : *object)
                if (key == part) next = &value;
            if (!next) return nullptr;
            at = next;
        } else if (const auto* array = std::get_if<Array>(&at->value_)) {
            size_t index = 0;
            const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), index);
            // The whole part must be a number within the array: "4x" stops early, while "-1" and
            // an empty part fail to parse.
            if (error != std::errc{} || end != part.data() + part.size() || index >= array->size())
                return nullptr;
            at = &(*array)[index];
        } else {
            // A plain value has nothing beneath it, so a path that continues past one finds
            // nothing.
            return nullptr;
        }
    }
    return at;
}

// Without the quotes, the string "null" and a null value give the same text.
std::string Json::Text() const {
    if (const auto* s = std::get_if<std::string>(&value_)) return *s;
    return Dump();
}

}  // namespace bonko
