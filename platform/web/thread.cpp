// Threads in a page: there are none (no SharedArrayBuffer, no cross-origin isolation), so every
// start fails and the music keeps itself going by its completion routine.
#include "platform/threads.h"

namespace bonko {

platform::ThreadHandle platform::StartThread(void (*)(void*), void*) {
    return nullptr;
}

void platform::CloseThread(ThreadHandle) {}

}  // namespace bonko
