// The millisecond tick count and sleeping: the time base of frames, audio polling and the random seed.
#pragma once

#include <cstdint>

namespace bonko::platform {

// Milliseconds since an arbitrary start; monotonic, wraps at 2^32 like the handheld's counter.
uint32_t TickCount();

// Blocks the calling thread for about `ms` milliseconds.
void Sleep(uint32_t ms);

}  // namespace bonko::platform
