// The state dumps' JSON: every string written is valid JSON whatever its bytes.
#include "game/json.h"

#include <gtest/gtest.h>

namespace bonko {
namespace {

// Well-formed UTF-8 passes as it is; each byte of a sequence that is not well-formed becomes
// U+FFFD, in keys and values alike.
TEST(Json, StringsAreValidWhateverTheirBytes) {
    const std::pair<std::string, std::string> cases[] = {
        {"plain", "\"plain\""},
        {"qu\"o\\te\n\t\x01", "\"qu\\\"o\\\\te\\n\\t\\u0001\""},
        {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80", "\"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80\""},
        {"\xff", "\"\\ufffd\""},
        {"a\x80z", "\"a\\ufffdz\""},                               // a stray continuation byte
        {"\xc3", "\"\\ufffd\""},                                   // cut at the end
        {"\xe2\x82z", "\"\\ufffd\\ufffdz\""},                      // cut inside
        {"\xc0\xaf", "\"\\ufffd\\ufffd\""},                        // over-long
        {"\xe0\x80\xaf", "\"\\ufffd\\ufffd\\ufffd\""},             // over-long, three bytes
        {"\xed\xa0\x80", "\"\\ufffd\\ufffd\\ufffd\""},             // a surrogate
        {"\xf4\x90\x80\x80", "\"\\ufffd\\ufffd\\ufffd\\ufffd\""},  // past U+10FFFF
    };
    for (const auto& [bytes, written] : cases) {
        EXPECT_EQ(Json(bytes).Dump(), written);
        Json object(Json::Object{});
        object.Add(bytes, 1);
        EXPECT_EQ(object.Dump(), "{" + written + ":1}");
    }
}

}  // namespace
}  // namespace bonko
