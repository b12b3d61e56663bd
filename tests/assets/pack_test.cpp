// bonko-pack: archives that depend only on their members (fixed order, time stamp and attributes),
// read back with minizip's unzip half as the game reads them.
#include <gtest/gtest.h>
#include <unzip.h>

#include <unistd.h>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The directory macro must expand to a string literal, since it is joined to the path by literal
// concatenation.
const std::string kPack = BONKO_BINARY_DIR "/tools/bonko-pack";

// A file that cannot be opened reads as an empty string, so two missing files would compare equal.
// Tests that compare archives therefore assert that packing succeeded first.
std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class PackTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id keeps test processes running at the same time apart. Tests within one
        // process reuse the path, which TearDown empties between them.
        dir_ = fs::temp_directory_path() / ("bonko_pack_test_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        // Both streams are temporaries, closed and flushed at the end of their statements, so the
        // packer's separate process finds complete files.
        std::ofstream(dir_ / "a.bin", std::ios::binary) << std::string(5000, 'a') << "tail";
        std::ofstream(dir_ / "b.bin", std::ios::binary) << "OggS not really";
    }
    void TearDown() override { fs::remove_all(dir_); }

    // The shell splits `args` at spaces, which lets one string carry several members and options.
    // Nothing is quoted, so paths must hold no spaces. The result is a wait status, to be compared
    // only with 0.
    int Pack(const std::string& out, const std::string& args) {
        return std::system((kPack + " " + (dir_ / out).string() + " " + args + " >/dev/null 2>&1").c_str());
    }
    std::string Member(const std::string& name, const std::string& file) {
        return name + "=" + (dir_ / file).string();
    }
    fs::path dir_;
};

TEST_F(PackTest, MembersKeepOrderNamesStampAndAttributes) {
    ASSERT_EQ(Pack("x.zip", Member("first.bmp", "a.bin") + " --store " + Member("second.ogg", "b.bin")), 0);
    unzFile zip = unzOpen((dir_ / "x.zip").c_str());
    ASSERT_NE(zip, nullptr);
    struct Expected {
        const char* name;
        int method;
        std::string content;
    };
    // `--store` stands between the two members in the command, so the first is expected deflated
    // and the second stored uncompressed.
    const Expected expected[] = {{"first.bmp", Z_DEFLATED, ReadAll(dir_ / "a.bin")},
                                 {"second.ogg", 0, ReadAll(dir_ / "b.bin")}};
    ASSERT_EQ(unzGoToFirstFile(zip), UNZ_OK);
    for (const Expected& e : expected) {
        unz_file_info info;
        char name[64];
        ASSERT_EQ(unzGetCurrentFileInfo(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0), UNZ_OK);
        EXPECT_STREQ(name, e.name);
        EXPECT_EQ(int(info.compression_method), e.method);
        EXPECT_EQ(info.tmu_date.tm_year, 2000u);
        EXPECT_EQ(info.tmu_date.tm_mon, 0u);
        EXPECT_EQ(info.tmu_date.tm_mday, 1u);
        // The high 16 bits carry the Unix mode, a regular file with rw-r--r--, and the low 16, the
        // DOS attributes, stay zero.
        EXPECT_EQ(info.external_fa, 0100644ul << 16);  // owner-writable: extracted files are not read-only
        EXPECT_EQ(info.size_file_extra, 0u);
        ASSERT_EQ(unzOpenCurrentFile(zip), UNZ_OK);
        // The 16 spare bytes let a member that is too long show up in the comparison: 5004
        // expected bytes get room for 5020.
        std::string data(e.content.size() + 16, '\0');
        const int got = unzReadCurrentFile(zip, data.data(), unsigned(data.size()));
        EXPECT_EQ(unzCloseCurrentFile(zip), UNZ_OK);  // also checks the CRC
        // A read error is a negative count. Clamped to 0 it leaves an empty string that fails the
        // comparison, where the cast alone would ask for a huge size.
        data.resize(size_t(std::max(got, 0)));
        EXPECT_EQ(data, e.content);
        const int next = unzGoToNextFile(zip);
        EXPECT_TRUE(next == UNZ_OK || next == UNZ_END_OF_LIST_OF_FILE);
    }
    EXPECT_EQ(unzGoToNextFile(zip), UNZ_END_OF_LIST_OF_FILE);
    unzClose(zip);
}

TEST_F(PackTest, SameMembersGiveTheSameBytes) {
    const std::string args = Member("a", "a.bin") + " " + Member("b", "b.bin");
    ASSERT_EQ(Pack("1.zip", args), 0);
    // Fifty hours change the date as well as the time, far beyond the two-second step of a zip
    // time stamp, so a stamp taken from the file would alter the bytes.
    fs::last_write_time(dir_ / "a.bin", fs::file_time_type::clock::now() - std::chrono::hours(50));
    ASSERT_EQ(Pack("2.zip", args), 0);
    EXPECT_EQ(ReadAll(dir_ / "1.zip"), ReadAll(dir_ / "2.zip"));
}

TEST_F(PackTest, AMissingMemberLeavesNoArchive) {
    std::ofstream(dir_ / "old.zip") << "previous archive";
    // The good member comes before the missing one, so a packer writing straight to its target
    // would already have damaged the old archive.
    EXPECT_NE(Pack("old.zip", Member("a", "a.bin") + " " + Member("gone", "nothing-here.bin")), 0);
    EXPECT_EQ(ReadAll(dir_ / "old.zip"), "previous archive");  // not replaced by half an archive
    EXPECT_FALSE(fs::exists(dir_ / "old.zip.partial"));
    EXPECT_NE(Pack("bad.zip", "no-equals-sign"), 0);
    EXPECT_FALSE(fs::exists(dir_ / "bad.zip"));
}

}  // namespace
