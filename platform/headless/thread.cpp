// Threads of the headless backend: real threads, whose creation a test can make fail.
#include <atomic>
#include <new>
#include <system_error>
#include <thread>

#include "platform/headless/headless.h"
#include "platform/threads.h"

namespace bonko {
namespace {

std::atomic<bool> failStart{false};

}  // namespace

struct platform::Thread {
    std::thread thread;
};

// Null means that no thread runs: a test asked for the failure, `body` is null, memory ran out or
// the system refused. Any other handle must go to CloseThread, which frees it.
platform::ThreadHandle platform::StartThread(void (*body)(void*), void* context) {
    if (failStart.load() || !body) return nullptr;
    auto* handle = new (std::nothrow) Thread;
    if (!handle) return nullptr;
    try {
        handle->thread = std::thread(body, context);
    } catch (const std::system_error&) {
        delete handle;
        return nullptr;
    }
    return handle;
}

void platform::CloseThread(ThreadHandle thread) {
    if (!thread) return;
    // Destroying a joinable std::thread calls std::terminate, so it is detached first; the body
    // may still be running afterwards.
    thread->thread.detach();
    delete thread;
}

void headless::FailThreadStart(bool fail) {
    failStart.store(fail);
}

}  // namespace bonko
