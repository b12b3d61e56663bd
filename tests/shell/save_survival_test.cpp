// A save that survives anything: the real save of the settings (the probe program) killed at a
// thousand moments spread over it and before each of its system calls, and failed with ENOSPC,
// EIO and EDQUOT in each of its opens, writes, flushes and its rename in turn (through strace).
// Afterwards the file is always the old complete one or the new complete one, the best score
// never goes back, and what the probe says on stderr is true. Also: a link in the file's place,
// and two saves at once.
#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>
#include <vector>

#include "platform/files.h"
#include "platform/settings_store.h"
#include "tests/support/scratch.h"

namespace bonko {
namespace {

using test::ReadFile;
using test::ScratchDir;
using test::WriteFile;

constexpr int kTimedKills = 1000;

int64_t NowNs() {
    timespec t;
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// One run of the probe, started and waiting for its go.
class Probe {
  public:
    // `wrapper`: the command the probe runs under (strace and its options), or none.
    // `serve`: the probe's serving form, which forks a saving child per Fork.
    Probe(const std::string& data, const std::string& errFile, int score, int flags, const std::string& dir,
          const std::vector<std::string>& wrapper = {}, bool serve = false) {
        int in[2], out[2];
        if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) return;
        std::vector<std::string> args = wrapper;
        for (const std::string& a :
             {std::string(BONKO_SAVE_PROBE), std::to_string(score), std::to_string(flags), dir})
            args.push_back(a);
        if (serve) args.push_back("serve");
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(in[0], 0);
            ::dup2(out[1], 1);
            const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND, 0600);
            if (err >= 0) ::dup2(err, 2);
            ::setenv("XDG_DATA_HOME", data.c_str(), 1);
            // LeakSanitizer cannot run under a tracer, and its check at exit, killed, would speak.
            const char* asan = std::getenv("ASAN_OPTIONS");
            ::setenv("ASAN_OPTIONS", (std::string(asan ? asan : "") + ":detect_leaks=0").c_str(), 1);
            std::vector<char*> argv;
            for (std::string& a : args)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execvp(argv[0], argv.data());
            std::_Exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        go_ = in[1];
        out_ = out[0];
        ready_ = ReadLine() == "ready";
    }
    ~Probe() {
        if (go_ >= 0) ::close(go_);
        if (out_ >= 0) ::close(out_);
        if (pid_ > 0 && !waited_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    bool ready() const { return ready_; }
    void Go() { (void)!::write(go_, "g", 1); }
    void Kill() { ::kill(pid_, SIGKILL); }
    // The raw wait status.
    int Wait() {
        int status = -1;
        ::waitpid(pid_, &status, 0);
        waited_ = true;
        return status;
    }

    // The serving form: a child that saves on Go; its process id.
    pid_t Fork() {
        (void)!::write(go_, "f", 1);
        return pid_t(std::atoi(ReadLine().c_str()));
    }
    // The serving form: the raw wait status of the child last forked.
    int Reap() { return std::atoi(ReadLine().c_str()); }

  private:
    std::string ReadLine() {
        std::string line;
        char c;
        while (::read(out_, &c, 1) == 1 && c != '\n')
            line += c;
        return line;
    }

    pid_t pid_ = -1;
    int out_ = -1;
    int go_ = -1;
    bool ready_ = false;
    bool waited_ = false;
};

bool Exited0(int status) {
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::optional<uint32_t> StoredBest(const std::string& text) {
    for (const auto& key : platform::ParseSettingsFile(text).keys) {
        for (const auto& value : key.values) {
            if (value.name != "HighScore" || value.data.size() != 4) continue;
            return uint32_t(value.data[0]) | uint32_t(value.data[1]) << 8 | uint32_t(value.data[2]) << 16 |
                   uint32_t(value.data[3]) << 24;
        }
    }
    return std::nullopt;
}

// The data folder: in memory where the machine has a tmpfs, so that a thousand saves cost their
// calls and not the disk's flushes (what a kill leaves does not depend on where the file lies).
class DataDir {
  public:
    DataDir() {
        for (const char* base : {"/dev/shm", "/tmp"}) {
            std::string pattern = std::string(base) + "/bonko-test-XXXXXX";
            if (::mkdtemp(pattern.data())) {
                path_ = pattern + '/';
                return;
            }
        }
    }
    ~DataDir() {
        if (!path_.empty())
            ::nftw(
                path_.c_str(), [](const char* p, const struct stat*, int, FTW*) { return ::remove(p), 0; },
                16, FTW_DEPTH | FTW_PHYS);
    }
    const std::string& path() const { return path_; }
    std::string operator/(std::string_view name) const { return path_ + std::string(name); }

  private:
    std::string path_;
};

class SaveSurvival : public ::testing::Test {
  protected:
    void SetUp() override {
        // A probe killed between two commands leaves its end of the command pipe closed: the next
        // write must fail with EPIPE (the reply it waits for then tells), not end the test.
        ::signal(SIGPIPE, SIG_IGN);
        dir_ = data_ / "Larkwell/Bonkathon/";
        file_ = dir_ + "settings.ini";
        err_ = work_ / "stderr";
        ::setenv("XDG_DATA_HOME", data_.path().c_str(), 1);
        platform::SettingsKey key;
        ASSERT_TRUE(key.Create("SOFTWARE\\Larkwell"));
        ASSERT_TRUE(key.Create("SOFTWARE\\Larkwell\\Bonkathon"));
        ::unsetenv("XDG_DATA_HOME");
        ASSERT_TRUE(Save(19100, 0, "/old/"));
        old_ = ReadFile(file_);
        ASSERT_TRUE(Save(20000, 3, "/new/"));
        new_ = ReadFile(file_);
        ASSERT_EQ(StoredBest(old_), 19100u);
        ASSERT_EQ(StoredBest(new_), 20000u);
        ASSERT_NE(old_, new_);
        Reset();
    }

    // One whole save; true when it exited normally.
    bool Save(int score, int flags, const std::string& dir, const std::vector<std::string>& wrapper = {}) {
        Probe probe(data_.path(), err_, score, flags, dir, wrapper);
        if (!probe.ready()) return false;
        probe.Go();
        return Exited0(probe.Wait());
    }

    // The folder as before each trial: the old file and the lock file, nothing else.
    void Reset() {
        for (const std::string& name : Entries()) {
            if (name != "settings.ini" && name != ".settings.ini.lock") {
                ASSERT_TRUE(platform::DeleteFile(dir_ + name));
            }
        }
        ASSERT_TRUE(WriteFile(data_ / "old", old_));
        ASSERT_TRUE(platform::RenameFile(data_ / "old", file_));
    }

    std::vector<std::string> Entries() {
        std::vector<std::string> names;
        if (DIR* d = ::opendir(dir_.c_str())) {
            while (const dirent* e = ::readdir(d))
                if (std::strcmp(e->d_name, ".") && std::strcmp(e->d_name, "..")) names.push_back(e->d_name);
            ::closedir(d);
        }
        return names;
    }
    int StaleFiles() {
        const auto names = Entries();
        return int(std::count_if(names.begin(), names.end(),
                                 [](const std::string& n) { return n.starts_with("settings.ini."); }));
    }

    // "old", "new", or what else the file holds.
    std::string Outcome() {
        const std::string text = ReadFile(file_);
        if (text == old_) return "old";
        if (text == new_) return "new";
        const auto best = StoredBest(text);
        return "a file neither old nor new (best " + (best ? std::to_string(*best) : "missing") +
               "): " + text;
    }

    DataDir data_;
    ScratchDir work_;
    std::string dir_, file_, err_, old_, new_;
};

bool HaveStrace() {
    return test::Run("strace -qq -o /dev/null true >/dev/null 2>&1") == 0;
}

// The save's system calls after the probe's "ready": each with its name and its number among the
// calls of that name since the program started (strace's "when=" counts them so).
struct Call {
    std::string name;
    int nth;
};
std::vector<Call> SaveCalls(const std::string& trace) {
    std::vector<Call> calls;
    std::map<std::string, int> seen;
    bool inSave = false;
    size_t start = 0;
    for (size_t end; (end = trace.find('\n', start)) != std::string::npos; start = end + 1) {
        const std::string line = trace.substr(start, end - start);
        const size_t paren = line.find('(');
        if (paren == std::string::npos || paren == 0 || line[0] == '+' || line[0] == '-') continue;
        const std::string name = line.substr(0, paren);
        const int nth = ++seen[name];
        if (inSave) calls.push_back({name, nth});
        if (line.starts_with("write(1, \"ready\\n\"")) inSave = true;
    }
    return calls;
}

TEST_F(SaveSurvival, KilledAnywhereTheFileIsOldOrNewAndTheNextSaveTidiesUp) {
    // A child of the serving probe per kill: the same save, without a program start each time.
    Probe server(data_.path(), err_, 20000, 3, "/new/", {}, true);
    ASSERT_TRUE(server.ready());
    // How long a save takes from the go, for spreading the kills over it.
    std::vector<int64_t> spans;
    for (int i = 0; i < 15; ++i) {
        ASSERT_GT(server.Fork(), 0);
        const int64_t t0 = NowNs();
        server.Go();
        ASSERT_TRUE(Exited0(server.Reap()));
        spans.push_back(NowNs() - t0);
        Reset();
    }
    std::sort(spans.begin(), spans.end());
    const int64_t span = spans[spans.size() / 2];

    std::map<std::string, int> outcomes;
    int mostStale = 0;
    for (int i = 0; i < kTimedKills; ++i) {
        Reset();
        // Left behind by earlier kills, for the save to tidy up; they must change nothing else.
        if (i % 2) {
            ASSERT_TRUE(WriteFile(dir_ + "settings.ini.St4le" + char('a' + i % 26), "[stale\n"));
        }
        ASSERT_EQ(::truncate(err_.c_str(), 0), 0);
        const pid_t child = server.Fork();
        ASSERT_GT(child, 0);
        const int64_t delay = span * 12 / 10 * i / kTimedKills;
        const int64_t t0 = NowNs();
        server.Go();
        while (NowNs() - t0 < delay) {
        }
        ::kill(child, SIGKILL);
        server.Reap();
        const std::string outcome = Outcome();
        ++outcomes[outcome];
        ASSERT_TRUE(outcome == "old" || outcome == "new") << "killed " << delay << " ns in: " << outcome;
        ASSERT_EQ(ReadFile(err_), "") << "a killed save says nothing";
        mostStale = std::max(mostStale, StaleFiles());
    }

    // Before each of the save's system calls, exactly.
    int exact = 0;
    if (HaveStrace()) {
        Reset();
        const std::string trace = work_ / "trace";
        ASSERT_TRUE(Save(20000, 3, "/new/", {"strace", "-qq", "-o", trace}));
        const std::vector<Call> calls = SaveCalls(ReadFile(trace));
        ASSERT_GT(calls.size(), 10u) << ReadFile(trace);
        for (const Call& call : calls) {
            Reset();
            const std::string inject =
                "inject=" + call.name + ":signal=KILL:when=" + std::to_string(call.nth);
            Probe probe(data_.path(), err_, 20000, 3, "/new/",
                        {"strace", "-qq", "-o", "/dev/null", "-e", inject});
            ASSERT_TRUE(probe.ready());
            probe.Go();
            probe.Wait();
            const std::string outcome = Outcome();
            ++outcomes[outcome];
            ++exact;
            ASSERT_TRUE(outcome == "old" || outcome == "new")
                << "killed before " << call.name << ": " << outcome;
            mostStale = std::max(mostStale, StaleFiles());
        }
    }
    std::printf(
        "%d kills spread over a save of %.2f ms and %d before each of its system calls: %d left the "
        "old file, %d the new one; up to %d temporary files left behind\n",
        kTimedKills, double(span) / 1e6, exact, outcomes["old"], outcomes["new"], mostStale);
    EXPECT_GT(outcomes["old"], 0) << "no kill landed before the save's rename";
    EXPECT_GT(outcomes["new"], 0) << "no kill landed after the save's rename";

    // The next save that gets through leaves nothing behind but the file and the lock.
    ASSERT_TRUE(WriteFile(dir_ + "settings.ini.St4leX", "[stale\n"));
    ASSERT_TRUE(Save(20000, 3, "/new/"));
    EXPECT_EQ(Outcome(), "new");
    auto names = Entries();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{".settings.ini.lock", "settings.ini"}));
}

TEST_F(SaveSurvival, AFailedCallLeavesTheOldFileAndSaysSoTruly) {
    if (!HaveStrace()) GTEST_SKIP() << "strace cannot trace here (install it, or allow ptrace)";
    const std::string trace = work_ / "trace";
    ASSERT_TRUE(
        Save(20000, 3, "/new/", {"strace", "-qq", "-o", trace, "-e", "trace=openat,write,fsync,rename"}));
    Reset();
    std::vector<Call> calls = SaveCalls(ReadFile(trace));
    ASSERT_EQ(std::count_if(calls.begin(), calls.end(), [](const Call& c) { return c.name == "fsync"; }), 2)
        << "the temporary file's flush, then the directory's";
    ASSERT_EQ(std::count_if(calls.begin(), calls.end(), [](const Call& c) { return c.name == "rename"; }), 1);
    const int lastFsync = std::max_element(calls.begin(), calls.end(), [](const Call& a, const Call& b) {
                              return (a.name == "fsync" ? a.nth : 0) < (b.name == "fsync" ? b.nth : 0);
                          })->nth;
    int failed = 0, saved = 0;
    for (const Call& call : calls)
        for (const auto& [name, error] : {std::pair{"ENOSPC", ENOSPC}, {"EIO", EIO}, {"EDQUOT", EDQUOT}}) {
            const std::string what = call.name + " #" + std::to_string(call.nth) + " failing with " + name;
            Reset();
            const std::string inject =
                "inject=" + call.name + ":error=" + name + ":when=" + std::to_string(call.nth);
            ASSERT_TRUE(Save(20000, 3, "/new/", {"strace", "-qq", "-o", "/dev/null", "-e", inject})) << what;
            const std::string outcome = Outcome();
            std::string said = ReadFile(err_);
            // A lock file that cannot be opened is said first; the save goes on without the lock.
            const std::string lockSaid = "BONKO: the settings' lock file " + dir_ + ".settings.ini.lock";
            if (said.starts_with(lockSaid)) {
                EXPECT_EQ(call.name, "openat") << what << ": " << said;
                EXPECT_NE(said.find("cannot be opened (" + std::string(std::strerror(error)) + ")"),
                          std::string::npos)
                    << what << ": " << said;
                said.erase(0, said.find('\n') + 1);
            }
            const std::string reason = std::strerror(error);
            ASSERT_TRUE(outcome == "old" || outcome == "new") << what << ": " << outcome;
            if (outcome == "old") {
                ++failed;
                EXPECT_EQ(said.rfind("BONKO: the settings were not saved (", 0), 0u) << what << ": " << said;
                EXPECT_NE(said.find(": " + reason + "); the file keeps what it held before.\n"),
                          std::string::npos)
                    << what << ": " << said;
            } else {
                ++saved;
                EXPECT_EQ(said.find("not saved"), std::string::npos) << what << ": " << said;
                if (!said.empty()) {
                    EXPECT_NE(
                        said.find("may not survive a power loss (flushing " + dir_ + ": " + reason + ")"),
                        std::string::npos)
                        << what << ": " << said;
                }
            }
            // Where the new file cannot be made or put in place, the old one stays; once it is in
            // place, a failed flush of the folder is only a warning.
            if (call.name == "rename" || call.name == "write" ||
                (call.name == "fsync" && call.nth < lastFsync)) {
                EXPECT_EQ(outcome, "old") << what;
            }
            if (call.name == "fsync" && call.nth == lastFsync) {
                EXPECT_EQ(outcome, "new") << what;
                EXPECT_FALSE(said.empty()) << what;
            }
        }
    std::printf("%zu system calls failed with each of 3 errors: %d saves refused, %d went through\n",
                calls.size(), failed, saved);
}

// The settings path is a link to a file outside the data folder: the save replaces the link and
// never writes what it leads to.
TEST_F(SaveSurvival, ALinkInTheFilesPlaceIsNotFollowed) {
    ScratchDir outside;
    const std::string victim = outside / "victim";
    ASSERT_TRUE(WriteFile(victim, old_));
    struct stat before {};
    ASSERT_EQ(::stat(victim.c_str(), &before), 0);
    ASSERT_TRUE(platform::DeleteFile(file_));
    ASSERT_EQ(::symlink(victim.c_str(), file_.c_str()), 0);
    ASSERT_TRUE(Save(20000, 3, "/new/"));
    EXPECT_EQ(ReadFile(victim), old_);
    struct stat after {};
    ASSERT_EQ(::stat(victim.c_str(), &after), 0);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_TRUE(platform::IsRegularFile(file_));
    EXPECT_EQ(Outcome(), "new");
}

// Two copies of the game saving at the same moment: one complete file, the higher best score,
// and the path and switches of one of them, never a mixture.
TEST_F(SaveSurvival, TwoSavesAtOnceEndWithOneCompleteFile) {
    for (int round = 0; round < 20; ++round) {
        Reset();
        Probe a(data_.path(), work_ / "err-a", 30000 + round, 1, "/a/");
        Probe b(data_.path(), work_ / "err-b", 25000, 2, "/b/");
        ASSERT_TRUE(a.ready() && b.ready());
        a.Go();
        b.Go();
        ASSERT_TRUE(Exited0(a.Wait()));
        ASSERT_TRUE(Exited0(b.Wait()));
        const std::string text = ReadFile(file_);
        EXPECT_EQ(StoredBest(text), uint32_t(30000 + round)) << text;
        const bool fromA = text.find("Flags = number:1\n") != std::string::npos;
        const bool fromB = text.find("Flags = number:2\n") != std::string::npos;
        EXPECT_NE(fromA, fromB) << text;
        // "/a/" and "/b/" as the stored UTF-16 hex.
        EXPECT_NE(text.find(fromA ? "Path = 1:2f0061002f00\n" : "Path = 1:2f0062002f00\n"), std::string::npos)
            << text;
        EXPECT_EQ(StaleFiles(), 0);
        EXPECT_EQ(ReadFile(work_ / "err-a") + ReadFile(work_ / "err-b"), "");
    }
}

}  // namespace
}  // namespace bonko
