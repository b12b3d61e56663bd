// The desktop game's CPU cost under Xvfb, from /proc, against its peer in the same run: a minimal
// SDL2 program that uploads and presents a changing 240 x 320 RGB565 frame at the same scale and
// pace. Xvfb's OpenGL is Mesa's llvmpipe, a software renderer, so the game presents through the
// window's surface there by itself; the cases are the game in a round on that path, on SDL's own
// software renderer (which the game also takes for a software one) and made to use the texture
// path anyway, each against the peer on the same renderer; in the main menu between its bubbles
// (unchanged frames are not presented); and in the background (focus lost: nothing drawn); and a
// round at --scale fit (a 732 x 976 picture, sharp-bilinear on the surface path), against the peer
// and the round at scale 3 (720 x 960, nearly as many pixels). Each
// benchmark starts its program, brings it where it is measured, and reads the process's CPU time
// over a fixed stretch of wall time; the counter cpu_pct is the share of one core, x_pct that of
// the X server meanwhile. Then one RATIO line per target.
//
// usage: desktop_bench [--benchmark_...]   (run from the build tree: it starts
// ../game/bonko and ./present_peer beside itself)
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "game/layout.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kScale = 3;  // the game's opening scale on the 1280 x 1024 screen used here
constexpr double kMeasureSeconds = 5.0;

std::string here;  // the directory of this program, ending with '/'
std::string display;
std::string scratch;

std::map<std::string, double> cpuShare;  // per benchmark: share of one core

pid_t xvfbPid = -1;
std::map<std::string, double> xShare;  // per benchmark: the X server's share of one core

// Starts `args` with `extraEnv` added to the environment (replacing what it names); its stderr goes to
// `errPath` (or nowhere).
pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv,
            const std::string& errPath = "/dev/null") {
    std::vector<std::string> envStrings;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "DISPLAY=", 8) != 0 && std::strncmp(*e, "WAYLAND_DISPLAY=", 16) != 0)
            envStrings.emplace_back(*e);
    envStrings.push_back("DISPLAY=" + display);
    // A later setting of a variable replaces an earlier one.
    for (const auto& e : extraEnv) {
        const std::string name = e.substr(0, e.find('=') + 1);
        std::erase_if(envStrings, [&](const std::string& have) { return have.rfind(name, 0) == 0; });
        envStrings.push_back(e);
    }
    std::vector<char*> argv, envp;
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (auto& e : envStrings)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

void Stop(pid_t pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    for (int i = 0; i < 100; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

std::vector<std::string> Lines(const std::string& command);
double CpuSecondsFromStat(pid_t pid);

// The CPU time of every thread of the process, in seconds, to the nanosecond: the first field of
// each thread's schedstat. (utime + stime of /proc/PID/stat count whole clock ticks, too coarse
// for the background case.) Threads that ended meanwhile are not counted.
double CpuSeconds(pid_t pid) {
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task/";
    double total = 0;
    bool any = false;
    for (const std::string& line : Lines("ls " + tasks)) {
        std::ifstream in(tasks + line + "/schedstat");
        unsigned long long ns = 0;
        if (in >> ns) {
            total += double(ns) * 1e-9;
            any = true;
        }
    }
    return any ? total : CpuSecondsFromStat(pid);
}

// utime + stime of every thread of the process, in seconds.
double CpuSecondsFromStat(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const size_t close = text.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14) utime = std::stoull(field);
        if (i == 15) stime = std::stoull(field);
    }
    return double(utime + stime) / double(sysconf(_SC_CLK_TCK));
}

std::string Output(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buffer[256];
        while (fgets(buffer, sizeof buffer, p))
            out += buffer;
        pclose(p);
    }
    return out;
}

std::vector<std::string> Lines(const std::string& command) {
    std::vector<std::string> lines;
    std::istringstream in(Output(command));
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(line);
    return lines;
}

std::string X(const std::string& command) {
    return Output("DISPLAY=" + display + " " + command + " 2>/dev/null");
}

// The window called `name`, waited for up to 30 s.
std::string WaitWindow(const std::string& name) {
    for (int i = 0; i < 300; ++i) {
        std::string id = X("xdotool search --onlyvisible --name '^" + name + "$' | head -n1");
        while (!id.empty() && (id.back() == '\n' || id.back() == ' '))
            id.pop_back();
        if (!id.empty()) return id;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return {};
}

void Click(const std::string& window, int x, int y) {
    X("xdotool mousemove --window " + window + " " + std::to_string(x * kScale + 1) + " " +
      std::to_string(y * kScale + 1) + " click --window " + window + " 1");
}

void Pause(double seconds) {
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

// Measures `pid` for the fixed stretch; records and reports the share of one core.
void Measure(benchmark::State& state, pid_t pid, const char* name) {
    for (auto _ : state) {
        const double before = CpuSeconds(pid), xBefore = CpuSeconds(xvfbPid);
        const auto start = Clock::now();
        Pause(kMeasureSeconds);
        const double used = CpuSeconds(pid) - before, xUsed = CpuSeconds(xvfbPid) - xBefore;
        const double wall = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(wall);
        if (before < 0 || kill(pid, 0) != 0) {
            state.SkipWithError("the program under measurement ended");
            return;
        }
        const double share = used / wall;
        state.counters["cpu_pct"] = share * 100;
        state.counters["x_pct"] = xUsed / wall * 100;
        cpuShare[name] = share;
        xShare[name] = xUsed / wall;
    }
}

std::vector<std::string> GameEnv(const std::vector<std::string>& more = {}) {
    std::vector<std::string> env = {"XDG_DATA_HOME=" + scratch + "/data",
                                    "XDG_RUNTIME_DIR=" + scratch + "/runtime", "SDL_AUDIODRIVER=disk",
                                    "SDL_DISKAUDIOFILE=" + scratch + "/audio.raw", "BONKO_PRESENT=auto"};
    // After the defaults, so that they replace them.
    env.insert(env.end(), more.begin(), more.end());
    return env;
}

// What the game said of its way of presenting, per benchmark.
std::map<std::string, std::string> presentedBy;

// The game started and left in its main menu: the window, or empty when it never came.
std::string StartGame(pid_t& pid, const char* name, const std::vector<std::string>& env,
                      const std::vector<std::string>& args = {}) {
    const std::string err = scratch + "/" + name + ".err";
    std::vector<std::string> command = {here + "../game/bonko"};
    command.insert(command.end(), args.begin(), args.end());
    // Each case its own preferences: what one window ends as is no other case's opening.
    std::vector<std::string> caseEnv = {"XDG_CONFIG_HOME=" + scratch + "/config-" + name};
    caseEnv.insert(caseEnv.end(), env.begin(), env.end());
    pid = Spawn(command, GameEnv(caseEnv), err);
    if (pid <= 0) return {};
    const std::string window = WaitWindow("BONKO");
    Pause(4.0);  // loading, then the menu
    for (const std::string& line : Lines("grep -h presenting " + err))
        presentedBy[name] = line;
    return window;
}

void Peer(benchmark::State& state, const char* name, const std::vector<std::string>& env) {
    const pid_t pid = Spawn({here + "present_peer"}, env);
    if (pid <= 0 || WaitWindow("present_peer").empty()) {
        state.SkipWithError("present_peer did not start");
        Stop(pid);
        return;
    }
    Pause(1.0);
    Measure(state, pid, name);
    Stop(pid);
}

// The peer on Xvfb's OpenGL (llvmpipe), and on SDL's software renderer.
void BM_Peer(benchmark::State& state) {
    Peer(state, "peer", {});
}
void BM_PeerSdlSoftware(benchmark::State& state) {
    Peer(state, "peer_sdl_software", {"SDL_RENDER_DRIVER=software"});
}

// Starts the game and waits for its window; empty (the benchmark skipped) when it does not come.
std::string StartedGame(benchmark::State& state, pid_t& pid, const char* name,
                        const std::vector<std::string>& env = {}, const std::vector<std::string>& args = {}) {
    const std::string window = StartGame(pid, name, env, args);
    if (window.empty()) {
        state.SkipWithError("the game did not start");
        Stop(pid);
    }
    return window;
}

// At fit the picture is 976 / 320 = 3.05 times the screen: the clicks at 3 times still land on the
// Start button and the office.
void Round(benchmark::State& state, const char* name, const std::vector<std::string>& env,
           const std::vector<std::string>& args = {}) {
    pid_t pid = -1;
    const std::string window = StartedGame(state, pid, name, env, args);
    if (window.empty()) return;
    const auto& start = bonko::layout::kButtons[0];
    Click(window, start.x + start.right / 2, start.y + start.bottom / 2);
    Pause(1.0);
    Click(window, 120, 200);  // the day screen's tap to start work
    Pause(1.0);
    Measure(state, pid, name);
    Stop(pid);
}

void BM_GameRound(benchmark::State& state) {
    Round(state, "round", {});
}
void BM_GameRoundSdlSoftware(benchmark::State& state) {
    Round(state, "round_sdl_software", {"SDL_RENDER_DRIVER=software"});
}
void BM_GameRoundTexture(benchmark::State& state) {
    Round(state, "round_texture", {"BONKO_PRESENT=texture"});
}

void BM_GameRoundFit(benchmark::State& state) {
    Round(state, "round_fit", {}, {"--scale", "fit"});
}

void BM_GameMenu(benchmark::State& state) {
    pid_t pid = -1;
    if (StartedGame(state, pid, "menu").empty()) return;
    Measure(state, pid, "menu");
    Stop(pid);
}

void BM_GameUnfocused(benchmark::State& state) {
    pid_t pid = -1;
    const std::string window = StartedGame(state, pid, "unfocused");
    if (window.empty()) return;
    // The focus goes to the root window, as when another program is chosen.
    X("xdotool windowfocus --sync " + window);
    Pause(0.3);
    const std::string root = X("xwininfo -root | awk '/Window id:/ {print $4}'");
    X("xdotool windowfocus " + root);
    Pause(1.0);
    Measure(state, pid, "unfocused");
    Stop(pid);
}

BENCHMARK(BM_Peer)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_PeerSdlSoftware)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_GameRound)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_GameRoundSdlSoftware)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_GameRoundTexture)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_GameRoundFit)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_GameMenu)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_GameUnfocused)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// A private Xvfb, 1280 x 1024, on a display number it chooses.
pid_t StartXvfb() {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    const std::vector<std::string> args = {"/usr/bin/Xvfb", "-displayfd", std::to_string(fds[1]),
                                           "-screen",       "0",          "1280x1024x24",
                                           "-nolisten",     "tcp",        "-noreset"};
    std::vector<char*> argv;
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    close(fds[1]);
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    char c;
    while (poll(&p, 1, 30000) == 1 && read(fds[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(fds[0]);
    if (number.empty()) {
        Stop(pid);
        return -1;
    }
    display = ":" + number;
    return pid;
}

}  // namespace

int main(int argc, char** argv) {
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return 1;
    self[n] = '\0';
    here = self;
    here.resize(here.rfind('/') + 1);
    char dir[] = "/tmp/bonko-desktop-bench-XXXXXX";
    if (!mkdtemp(dir)) return 1;
    scratch = dir;
    mkdir((scratch + "/data").c_str(), 0700);
    mkdir((scratch + "/runtime").c_str(), 0700);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    const pid_t xvfb = xvfbPid = StartXvfb();
    if (xvfb <= 0) {
        std::fprintf(stderr, "desktop_bench: Xvfb did not start\n");
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Stop(xvfb);
    Output("rm -rf " + scratch);

    const auto share = [](const char* name) {
        const auto it = cpuShare.find(name);
        return it == cpuShare.end() ? -1.0 : it->second;
    };
    const double peer = share("peer"), peerSoft = share("peer_sdl_software"), round = share("round"),
                 roundSoft = share("round_sdl_software"), roundTexture = share("round_texture"),
                 menu = share("menu"), away = share("unfocused"), roundFit = share("round_fit");
    bool allPass = peer > 0 && peerSoft > 0 && round >= 0 && roundSoft >= 0 && roundTexture >= 0 &&
                   menu >= 0 && away >= 0;
    const auto line = [&](const char* name, double value, const char* target, bool pass) {
        allPass &= pass;
        std::printf("RATIO %s %.3f %s %s\n", name, value, target, pass ? "PASS" : "FAIL");
    };
    std::printf("\n%% of one core (the program; the X server meanwhile):\n");
    for (const char* name : {"peer", "peer_sdl_software", "round", "round_sdl_software", "round_texture",
                             "round_fit", "menu", "unfocused"})
        std::printf("  %-20s %6.2f  %6.2f\n", name, share(name) * 100,
                    xShare.count(name) ? xShare[name] * 100 : -1.0);
    for (const auto& [name, how] : presentedBy)
        std::printf("  %s: %s\n", name.c_str(), how.c_str());
    // The software renderers: the game's own path against the peer that scales whole frames.
    if (peer > 0)
        line("game_round_software_path_vs_present_peer", round / peer, "<=0.30",
             round >= 0 && round / peer <= 0.3);
    if (peerSoft > 0)
        line("game_round_sdl_software_vs_present_peer_sdl_software", roundSoft / peerSoft, "<=0.30",
             roundSoft >= 0 && roundSoft / peerSoft <= 0.3);
    // The texture path, as where a hardware renderer exists, against the same peer.
    if (peer > 0) {
        line("game_round_texture_path_vs_present_peer", roundTexture / peer, "<=1.30",
             roundTexture >= 0 && roundTexture / peer <= 1.3);
        line("game_menu_vs_present_peer", menu / peer, "<=0.20", menu >= 0 && menu / peer <= 0.2);
    }
    line("game_unfocused_share_of_a_core", away, "<0.01", away >= 0 && away < 0.01);
    // Fit on the software path blends what it draws; it stays well under the peer that scales whole
    // frames, and is told apart from the whole-scale round.
    if (peer > 0 && roundFit >= 0) {
        line("game_round_fit_vs_present_peer", roundFit / peer, "<=0.60", roundFit / peer <= 0.6);
        if (round > 0)
            std::printf("RATIO game_round_fit_vs_game_round %.3f (information)\n", roundFit / round);
    }
    return allPass ? 0 : 1;
}
