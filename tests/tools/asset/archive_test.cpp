// bonko-asset list and extract, run as a user runs them.
#include <gtest/gtest.h>

#include "tests/archive/zip_fixtures.h"

namespace bonko {
namespace {

using test::Capture;
using test::Fixtures;

// Runs the bonko-asset binary through the shell on zip fixtures and checks what it prints, what it
// writes and how it exits. RunTool collects both output streams and the status of a run into an
// Outcome, which the tests compare with exact text or file contents. The shared fixtures must have
// been built, so tests that use them check their ok flag first.
const std::string kTool = std::string(BONKO_BINARY_DIR) + "/tools/bonko-asset";

// Runs the tool with `args`; stdout, stderr and the exit status.
struct Outcome {
    std::string out, err;
    int status = -1;
};
// Standard output comes through the pipe, while stderr goes to a scratch file so that the two can
// be checked apart. The file is read before `dir` goes out of scope and removes it. The arguments
// become shell text, so callers put quotes around their paths.
Outcome RunTool(const std::string& args) {
    test::ScratchDir dir;
    Outcome o;
    o.out = Capture(kTool + " " + args + " 2>'" + (dir / "err") + "'", &o.status);
    o.err = test::ReadFile(dir / "err");
    return o;
}

TEST(AssetTool, ListPrintsOneLinePerMember) {
    const auto& f = Fixtures();
    ASSERT_TRUE(f.ok);
    const Outcome o = RunTool("list '" + f.dosZip + "'");
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.err, "");
    // Compressed sizes as Python's zipfile deflates them (stored members keep their size).
    const std::vector<std::string> lines = {"0\tdos.txt\t",    "1\tplain.txt\t19\t19\t0x81",
                                            "2\thidsys.txt\t", "3\tdosdir/\t0\t0\t0x91",
                                            "4\tunixro.txt\t", "5\tunixdir/\t0\t0\t0x90"};
    // `at` is the start of the line being checked. Each pass compares only the prefix given for
    // that member, then steps past the newline.
    size_t at = 0;
    for (const std::string& start : lines) {
        const size_t end = o.out.find('\n', at);
        ASSERT_NE(end, std::string::npos) << o.out;
        EXPECT_EQ(o.out.substr(at, start.size()), start);
        at = end + 1;
    }
    // After six lines the position must be the end of the output, so a seventh line or trailing
    // text fails.
    EXPECT_EQ(at, o.out.size());
    EXPECT_NE(o.out.find("\t920\t0xa1\n"), std::string::npos) << o.out;
}

TEST(AssetTool, ListKeepsEveryMemberOnOneLine) {
    test::ScratchDir dir;
    const std::string script = std::string(BONKO_SOURCE_DIR) + "/tests/archive/make_zips.py";
    ASSERT_EQ(test::Run("python3 '" + script + "' names '" + (dir / "names.zip") + "'"), 0);
    const Outcome o = RunTool("list '" + (dir / "names.zip") + "'");
    EXPECT_EQ(o.status, 0) << o.err;
    // The tab and the newline inside the first name come out as the four characters \x09 and \x0a,
    // so they cannot split a field or a line. The backslash in the second name is printed as it
    // is.
    EXPECT_EQ(o.out, "0\ttab\\x09here\\x0anewline.txt\t5\t3\t0x80\n1\tMusic\\Jazz.ogg\t5\t5\t0xa1\n");
}

TEST(AssetTool, ExtractWritesTheMemberFoundIgnoringCase) {
    const auto& f = Fixtures();
    ASSERT_TRUE(f.ok);
    test::ScratchDir out;
    const Outcome o = RunTool("extract '" + f.toolsZip + "' TEXT.TXT '" + (out / "memo.txt") + "'");
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(test::ReadFile(out / "memo.txt"), f.text);
}

TEST(AssetTool, FailuresExitOneWithOneLine) {
    const auto& f = Fixtures();
    ASSERT_TRUE(f.ok);
    test::ScratchDir out;
    // A copy of pair.zip whose first member fails its CRC.
    test::ZipBytes z{test::ReadFile(f.pairZip)};
    // Puts contents at the target path of the bad.zip extraction, so the last check can tell
    // whether the failed run touched them.
    ASSERT_TRUE(test::WriteFile(out / "y", "precious"));
    // Flipping the lowest bit guarantees a wrong CRC whatever the right one is. The central and
    // the local record get the same value, so they still agree with each other and only the data
    // contradicts them.
    z.SetBoth(0, test::kCentralCrc, test::kLocalCrc, 4, z.Get(z.Central(0) + test::kCentralCrc, 4) ^ 1);
    ASSERT_TRUE(test::WriteFile(out / "bad.zip", z.bytes));
    const std::string cases[] = {
        "list '" + (out / "missing.zip") + "'",
        "list '" + f.dir / "src/text.txt" + "'",
        "list '" + f.hostileZip + "'",
        "extract '" + f.toolsZip + "' nothing.txt '" + (out / "x") + "'",
        "extract '" + (out / "bad.zip") + "' text.txt '" + (out / "y") + "'",
        "extract '" + f.toolsZip + "' text.txt '" + (out / "no/such/dir/z") + "'",
    };
    for (const std::string& args : cases) {
        const Outcome o = RunTool(args);
        EXPECT_EQ(o.status, 1) << args;
        EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << args << ": " << o.err;
    }
    EXPECT_EQ(test::ReadFile(out / "y"), "precious");  // a failed extraction keeps what was there
}

}  // namespace
}  // namespace bonko
