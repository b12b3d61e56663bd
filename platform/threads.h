// Threads and the auto-reset event: what the music's feeder runs on and waits with.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

namespace bonko::platform {

struct Thread;
using ThreadHandle = Thread*;

// Runs body(context) on a new thread at normal priority; null when no thread can be made.
ThreadHandle StartThread(void (*body)(void* context), void* context);

// Lets go of the handle; a thread that is still running goes on by itself to its end.
void CloseThread(ThreadHandle thread);

inline constexpr uint32_t kWaitForever = 0xFFFFFFFF;

// An auto-reset event: Set wakes one waiter, or stays signalled until the next Wait takes it.
// It is shared (std::shared_ptr) because the thread that waits and the wave-out stream that
// signals it may let go of it in either order.
class Event {
  public:
    void Set() {
        {
            std::lock_guard lock(mutex_);
            signalled_ = true;
        }
        changed_.notify_all();
    }

    // True when the signal was taken, false on timeout.
    bool Wait(uint32_t timeoutMs = kWaitForever) {
        std::unique_lock lock(mutex_);
        ++waiters_;
        changed_.notify_all();
        const auto ready = [&] { return signalled_; };
        bool taken = true;
        if (timeoutMs == kWaitForever)
            changed_.wait(lock, ready);
        else
            taken = changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready);
        if (taken) signalled_ = false;
        --waiters_;
        changed_.notify_all();
        return taken;
    }

    // Says that nobody will wait on the event again; the memory lives on while it is shared.
    void Close() {
        {
            std::lock_guard lock(mutex_);
            closed_ = true;
        }
        changed_.notify_all();
    }

    // Blocks until the event is closed (its one waiter has finished with it); false on timeout.
    bool WaitClosed(uint32_t timeoutMs) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return closed_; });
    }

    // For virtual audio devices that must not run ahead of the thread the event feeds: blocks
    // until a signal given earlier has been taken and a thread waits for the next one, or the
    // event is closed. False on timeout.
    bool WaitUntilIdle(uint32_t timeoutMs) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                 [&] { return closed_ || (!signalled_ && waiters_ > 0); });
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool signalled_ = false;
    bool closed_ = false;
    int waiters_ = 0;
};

inline std::shared_ptr<Event> CreateAutoResetEvent() {
    return std::make_shared<Event>();
}

}  // namespace bonko::platform
