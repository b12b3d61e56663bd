// The front end's preferences file: where it lives, what a damaged one gives, what a save keeps.
#include "shell/preferences.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/files.h"
#include "tests/support/scratch.h"

namespace bonko {
namespace {

using test::ReadFile;
using test::ScratchDir;
using test::WriteFile;

// Sets an environment variable for one test, putting the old value back.
class ScopedEnv {
  public:
    // Keeps the pointer and copies no characters, so the name must outlive the object; the tests
    // pass string literals.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        // The old value is copied before the variable changes, because the pointer from getenv may
        // not stay valid after setenv or unsetenv.
        if (const char* old = ::getenv(name)) old_ = old, had_ = true;
        // A null value removes the variable, which is a different case from setting it to an empty
        // string.
        value ? ::setenv(name, value, 1) : ::unsetenv(name);
    }
    ~ScopedEnv() { had_ ? ::setenv(name_, old_.c_str(), 1) : ::unsetenv(name_); }

  private:
    const char* name_;
    std::string old_;
    // Tells a variable that was unset from one that was set but empty; old_ is empty in both
    // cases.
    bool had_ = false;
};

// Names in `dir` besides the ones given: what a save left behind.
std::vector<std::string> Leftovers(const std::string& dir, std::vector<std::string> expected) {
    std::vector<std::string> extra;
    platform::DirectoryListing listing;
    // A folder that cannot be listed gives a made-up name, so a comparison with an empty list
    // fails instead of passing unchecked.
    if (!listing.Open(dir)) return {"<cannot list>"};
    platform::DirectoryEntry e;
    // Only surplus names are collected; an expected name that is absent goes unreported, so
    // callers check the file itself separately.
    while (listing.Next(e))
        if (std::find(expected.begin(), expected.end(), e.name) == expected.end()) extra.push_back(e.name);
    return extra;
}

TEST(PreferencesPath, FollowsTheConfigHome) {
    {
        // The two trailing slashes must collapse into the single one before "bonko". The block's
        // end restores the variable before the next case.
        ScopedEnv xdg("XDG_CONFIG_HOME", "/cfg/here//");
        EXPECT_EQ(PreferencesPath(), "/cfg/here/bonko/preferences.ini");
    }
    {
        // A relative one is ignored, as the base directory rules say.
        ScopedEnv xdg("XDG_CONFIG_HOME", "relative/cfg");
        ScopedEnv home("HOME", "/home/player/");
        EXPECT_EQ(PreferencesPath(), "/home/player/.config/bonko/preferences.ini");
    }
    {
        ScopedEnv xdg("XDG_CONFIG_HOME", nullptr);
        ScopedEnv home("HOME", "/home/other");
        EXPECT_EQ(PreferencesPath(), "/home/other/.config/bonko/preferences.ini");
    }
}

TEST(Preferences, MissingFileIsEmptyAndSilent) {
    ScratchDir dir;
    testing::internal::CaptureStderr();
    // Neither the file nor its folder exists; this counts as a first start and not as damage,
    // hence no message.
    const Preferences p = LoadPreferences(dir / "none/preferences.ini");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(p.empty());
    EXPECT_EQ(p.Get("window.scale", "2"), "2");
}

TEST(Preferences, DamagedFileIsEmptyAndSaidOnce) {
    // One byte over the bound and made of '#' alone, so it would read as one long comment and only
    // its length can get it refused.
    const std::string tooLong(kMaxPreferencesBytes + 1, '#');
    // The NUL is appended as a char because a literal converted to std::string would end at it;
    // the text is 13 bytes long.
    const std::string nul = std::string("window.x=1\n") + '\0' + "\n";
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"a line without '='", "window.x=10\nthis is no setting\n"},
        {"an empty key", "=5\n"},
        {"a NUL byte", nul},
        {"longer than the bound", tooLong},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        const std::string path = dir / "preferences.ini";
        ASSERT_TRUE(WriteFile(path, c.text));
        testing::internal::CaptureStderr();
        const Preferences p = LoadPreferences(path);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(p.empty());
        // The first case opens with a valid window.x=10, so getting the fallback shows that lines
        // before the bad one are dropped too.
        EXPECT_EQ(p.Get("window.x", "none"), "none");
        EXPECT_NE(said.find(path), std::string::npos) << said;
        // Exactly one newline means one message line for the whole file, however much of it is
        // bad.
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        EXPECT_EQ(ReadFile(path), c.text) << "loading must not touch the file";
    }
    // A folder where the file should be.
    ScratchDir dir;
    ASSERT_TRUE(platform::MakeDirectory(dir / "preferences.ini"));
    testing::internal::CaptureStderr();
    EXPECT_TRUE(LoadPreferences(dir / "preferences.ini").empty());
    EXPECT_NE(testing::internal::GetCapturedStderr(), "");
}

TEST(Preferences, SaveKeepsUnknownKeysCommentsAndOrder) {
    ScratchDir dir;
    const std::string path = dir / "bonko/preferences.ini";
    ASSERT_TRUE(platform::MakeDirectory(dir / "bonko"));
    // The first line ends in CRLF and comes back with a plain newline; the spacing around '='
    // varies so that the save can be seen to keep it.
    ASSERT_TRUE(WriteFile(path,
                          "# mine\r\n"
                          "future.thing = some value = with equals\n"
                          "\n"
                          "window.scale=2\n"
                          "; another comment\n"
                          "window.x = 40\n"));
    Preferences p = LoadPreferences(path);
    // The line splits at its first '=', and later ones belong to the value; blanks around the key
    // and the value are dropped.
    EXPECT_EQ(p.Get("future.thing"), "some value = with equals");
    EXPECT_EQ(p.Get("window.scale"), "2");
    EXPECT_EQ(p.Get("window.x"), "40");
    // A key already in the file is changed on its own line, while the new one set next goes to the
    // end.
    EXPECT_TRUE(p.Set(kPrefWindowScale, "fit"));
    EXPECT_TRUE(p.Set(kPrefWindowFullScreen, "1"));
    ASSERT_TRUE(SavePreferences(path, p));
    EXPECT_EQ(ReadFile(path),
              "# mine\n"
              "future.thing = some value = with equals\n"
              "\n"
              "window.scale=fit\n"
              "; another comment\n"
              "window.x = 40\n"
              "window.fullscreen=1\n");
    EXPECT_EQ(Leftovers(dir / "bonko/", {"preferences.ini"}), std::vector<std::string>{});
    const Preferences again = LoadPreferences(path);
    EXPECT_EQ(again.Text(), ReadFile(path));
}

TEST(Preferences, SetRefusesWhatTheFileCannotHold) {
    Preferences p;
    // Each of these would read back differently: "a=b" as key "a" with a longer value, "#comment"
    // as a comment, " padded" without its blank, and a line break as two lines.
    for (const char* key : {"", "a=b", "#comment", ";comment", " padded", "two\nlines"})
        EXPECT_FALSE(p.Set(key, "1")) << key;
    // Written out as it stands, this value would add a second setting, window.y=2.
    EXPECT_FALSE(p.Set("window.x", "1\nwindow.y=2"));
    EXPECT_TRUE(p.empty());
    // An empty value is a real setting, so Get returns it and not the fallback.
    EXPECT_TRUE(p.Set("window.x", ""));
    EXPECT_TRUE(p.Has("window.x"));
    EXPECT_EQ(p.Get("window.x", "fallback"), "");
}

TEST(Preferences, SaveMakesTheFolders) {
    ScratchDir dir;
    // Both "config" and "bonko" are missing here, so the save has to create more than one level.
    const std::string path = dir / "config/bonko/preferences.ini";
    Preferences p;
    p.Set(kPrefWindowWidth, "800");
    ASSERT_TRUE(SavePreferences(path, p));
    EXPECT_EQ(ReadFile(path), "window.width=800\n");
}

TEST(Preferences, FailedSaveIsSaidAndLeavesNothing) {
    ScratchDir dir;
    Preferences p;
    p.Set(kPrefWindowWidth, "800");
    // A file where the folder should be, and a folder where the file should be (the rename fails
    // after the temporary file was written: it must not stay).
    ASSERT_TRUE(WriteFile(dir / "blocker", "x"));
    ASSERT_TRUE(platform::MakeDirectory(dir / "taken"));
    // The empty path is the third failure: there is no file name to save to, and it too must be
    // reported and return false.
    for (const std::string& path : {dir / "blocker/preferences.ini", dir / "taken", std::string()}) {
        SCOPED_TRACE(path);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(SavePreferences(path, p));
        EXPECT_NE(testing::internal::GetCapturedStderr().find("could not be saved"), std::string::npos);
    }
    // Checked once after all three attempts, so a stray file from any of them in this folder shows
    // up.
    EXPECT_EQ(Leftovers(dir.path(), {"blocker", "taken"}), std::vector<std::string>{});
    EXPECT_EQ(ReadFile(dir / "blocker"), "x");
}

}  // namespace
}  // namespace bonko
