// Message boxes of the SDL2 backend: every notice also goes to stderr, where it stays readable
// when no box can be shown (no display) and in logs.
//
// SDL shows a box from a child process (a fork on X11, a dialog program on Wayland) and waits for
// it whatever signal comes. While a box shows, a watcher ends that child when an end signal
// arrives, so that the window loop goes on to the orderly end; and the child is tied to this
// process, so that a game killed outright takes its box with it.
#include <SDL.h>
#include <dirent.h>
#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>

#include "platform/message_box.h"
#include "platform/sdl/video.h"

namespace bonko {
namespace {

constexpr auto kWatchPeriod = std::chrono::milliseconds(50);

std::atomic<bool> boxShowing{false};
std::atomic<pid_t> boxOwner{0};

// In every child forked while a box shows (the box's own): die with this process.
void TieChildToOwner() {
    if (!boxShowing.load(std::memory_order_relaxed)) return;
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != boxOwner.load(std::memory_order_relaxed)) ::_exit(1);  // the owner died first
}

void RegisterForkHandler() {
    static const bool registered = pthread_atfork(nullptr, nullptr, TieChildToOwner) == 0;
    (void)registered;
}

// Ends every child of this process: while a box shows, that is the box.
void EndChildren() {
    const pid_t self = ::getpid();
    DIR* proc = ::opendir("/proc");
    if (!proc) return;
    while (const dirent* entry = ::readdir(proc)) {
        char* end = nullptr;
        const long pid = std::strtol(entry->d_name, &end, 10);
        if (pid <= 0 || *end != '\0') continue;
        std::ifstream stat(std::string("/proc/") + entry->d_name + "/stat");
        std::string text;
        std::getline(stat, text);
        // pid (name) state ppid ...: the name may hold anything, so the fields after its last ')'.
        const size_t close = text.rfind(')');
        if (close == std::string::npos || close + 4 >= text.size()) continue;
        if (std::strtol(text.c_str() + close + 4, nullptr, 10) == self) ::kill(pid_t(pid), SIGKILL);
    }
    ::closedir(proc);
}

class BoxWatcher {
  public:
    BoxWatcher() {
        boxOwner.store(::getpid(), std::memory_order_relaxed);
        boxShowing.store(true, std::memory_order_relaxed);
        thread_ = std::thread([this] { Watch(); });
    }
    ~BoxWatcher() {
        {
            std::lock_guard<std::mutex> hold(mutex_);
            done_ = true;
        }
        wake_.notify_one();
        thread_.join();
        boxShowing.store(false, std::memory_order_relaxed);
    }

  private:
    void Watch() {
        std::unique_lock<std::mutex> hold(mutex_);
        while (!wake_.wait_for(hold, kWatchPeriod, [this] { return done_; }))
            if (sdl::EndSignalled()) EndChildren();
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    bool done_ = false;
    std::thread thread_;
};

}  // namespace

void platform::ShowMessageBox(std::string_view text, std::string_view caption) {
    const std::string body(text), title = caption.empty() ? std::string("Error") : std::string(caption);
    std::fprintf(stderr, "%s: %s\n", title.c_str(), body.c_str());
    std::fflush(stderr);
    if (sdl::EndSignalled()) return;  // the game is ending: nobody waits for this box
    RegisterForkHandler();
    BoxWatcher watcher;
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, title.c_str(), body.c_str(), nullptr);
}

}  // namespace bonko
