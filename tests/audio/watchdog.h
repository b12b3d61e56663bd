// A guard for tests of code that must not hang: a hang fails the test program instead of
// stalling the test run.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace bonko::test {

// Aborts the program with `what` when it is still alive after `limit`.
class Watchdog {
  public:
    Watchdog(std::chrono::seconds limit, std::string what)
        : what_(std::move(what)), thread_([this, limit] {
              const auto until = std::chrono::steady_clock::now() + limit;
              while (!done_.load())
                  if (std::chrono::steady_clock::now() > until) {
                      std::fprintf(stderr, "hung: %s\n", what_.c_str());
                      std::abort();
                  } else {
                      std::this_thread::sleep_for(std::chrono::milliseconds(20));
                  }
          }) {}
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;
    ~Watchdog() {
        done_ = true;
        thread_.join();
    }

  private:
    std::string what_;
    std::atomic<bool> done_{false};
    std::thread thread_;
};

}  // namespace bonko::test
