// The stored "Path" value's UTF-16 form: every directory comes back byte for byte.
#include "shell/utf16.h"

#include <gtest/gtest.h>

namespace bonko {
namespace {

TEST(PathValue, RoundTripsAnyDirectoryByteForByte) {
    const std::string cases[] = {
        "/opt/game/",    "/home/zo\xc3\xab/",   "/srv/\xf0\x9f\x8e\xae/",   "/raw/\xff\xfe/",
        "/cut/\xe2\x82", "/overlong/\xc0\xaf/", "/surrogate/\xed\xa0\x80/", "",
    };
    for (const std::string& dir : cases) {
        const std::string value = EncodePathValue(dir);
        EXPECT_LE(value.size(), 2 * dir.size()) << dir;  // the stored path's bound rests on this
        std::string back;
        ASSERT_TRUE(DecodePathValue(reinterpret_cast<const uint8_t*>(value.data()), value.size(), back))
            << dir;
        EXPECT_EQ(back, dir);
    }
    EXPECT_EQ(EncodePathValue("/\xc3\xa9"), std::string("/\x00\xe9\x00", 4));  // é is one unit
    std::string back;
    const uint8_t stopped[] = {'a', 0, 0, 0, 'b', 0};
    EXPECT_TRUE(DecodePathValue(stopped, sizeof stopped, back));
    EXPECT_EQ(back, "a");
    const uint8_t lone[] = {'a', 0, 0x00, 0xd8};
    EXPECT_FALSE(DecodePathValue(lone, sizeof lone, back));
}

}  // namespace
}  // namespace bonko
