// Threads of the SDL2 backend.
#include <SDL.h>

#include <new>

#include "platform/threads.h"

namespace bonko {
namespace {

// Carries both arguments through the single pointer SDL hands to a thread function.
struct Start {
    void (*body)(void*);
    void* context;
};

int Run(void* start) {
    const Start s = *static_cast<Start*>(start);
    // The new thread owns the block; freeing it after the copy leaves nothing to clean up when the
    // body returns.
    delete static_cast<Start*>(start);
    s.body(s.context);
    return 0;
}

}  // namespace

struct platform::Thread {
    SDL_Thread* thread;
};

platform::ThreadHandle platform::StartThread(void (*body)(void*), void* context) {
    if (!body) return nullptr;
    auto* start = new (std::nothrow) Start{body, context};
    auto* handle = new (std::nothrow) Thread{nullptr};
    if (start && handle) handle->thread = SDL_CreateThread(&Run, "bonko", start);
    // Without a thread, Run never takes over start, so both blocks are freed here; either may be
    // null.
    if (!handle || !handle->thread) {
        delete start;
        delete handle;
        return nullptr;
    }
    return handle;
}

void platform::CloseThread(ThreadHandle thread) {
    if (!thread) return;
    // Detaching does not wait: the body may run on, and SDL frees its own thread record when it
    // ends.
    SDL_DetachThread(thread->thread);
    delete thread;
}

}  // namespace bonko
