// ResourceArchive: the boolean face the game uses, over a real archive and over none.
#include "archive/resource_archive.h"

#include <gtest/gtest.h>

#include "tests/archive/zip_fixtures.h"

namespace bonko {
namespace {

using test::Fixtures;

// Drives the archive wrapper through both of its states. With nothing opened, and after a failed
// Open, lookups give -1 and the other operations give false. With tools.zip open, a successful
// lookup also leaves its result in entry(), which the checks read straight afterwards. Member
// indexes count from 0 in the order in which the fixture added the files, so ouch1.ogg is 4.
TEST(ResourceArchive, WithoutAnArchiveEverythingFails) {
    ResourceArchive archive;
    EXPECT_FALSE(archive.IsOpen());
    EXPECT_EQ(archive.entry().index, 0);
    EXPECT_TRUE(archive.entry().name.empty());
    EXPECT_FALSE(archive.Open(Fixtures().dir / "missing.zip"));
    EXPECT_EQ(archive.Find("ouch1.ogg"), -1);
    EXPECT_FALSE(archive.GetEntry(0));
    uint8_t buffer[4];
    EXPECT_FALSE(archive.ReadToMemory(buffer, sizeof buffer, 0));
    EXPECT_FALSE(archive.ExtractToFile(Fixtures().dir / "x", 0));
    EXPECT_FALSE(archive.Close());
}

TEST(ResourceArchive, FindReadExtractClose) {
    const auto& f = Fixtures();
    ASSERT_TRUE(f.ok);
    ResourceArchive archive;
    ASSERT_TRUE(archive.Open(f.toolsZip));
    EXPECT_EQ(archive.Find("OUCH1.OGG"), 4);
    EXPECT_EQ(archive.entry().name, "ouch1.ogg");
    EXPECT_EQ(archive.entry().uncompressedSize, int32_t(f.ouch.size()));

    std::string data(f.text.size(), '\0');
    ASSERT_TRUE(archive.GetEntry(1));
    EXPECT_EQ(archive.entry().name, "text.txt");
    auto* bytes = reinterpret_cast<uint8_t*>(data.data());
    // False does not by itself mean failure here: it also covers bytes delivered while the end of
    // the member is still unconfirmed.
    EXPECT_FALSE(archive.ReadToMemory(bytes, data.size(), 1));  // More: the bytes came
    EXPECT_TRUE(archive.ReadToMemory(bytes, data.size(), 1));   // Ok: the member ended well
    EXPECT_EQ(data, f.text);

    test::ScratchDir out;
    EXPECT_TRUE(archive.ExtractToFile(out / "hi.ogg", 4));
    EXPECT_EQ(test::ReadFile(out / "hi.ogg"), f.ouch);

    EXPECT_EQ(archive.Find("nothing.ogg"), -1);
    // A miss replaces the earlier entry with index -1, whereas a fresh object starts with 0.
    EXPECT_EQ(archive.entry().index, -1);
    EXPECT_TRUE(archive.Close());
    EXPECT_FALSE(archive.IsOpen());
    EXPECT_FALSE(archive.Close());
}

}  // namespace
}  // namespace bonko
