// What the wave-out rule tests need from the backend they run on; each test program that
// compiles them defines these for its backend.
#pragma once

#include <cstdint>
#include <functional>

namespace bonko::test {

// A fresh output with one device.
void UseTestBackend();
// Lets the output play until `done` holds or `maxMs` of output have passed; true if it held.
bool PlayUntil(const std::function<bool()>& done, uint32_t maxMs);

}  // namespace bonko::test
