// What the window rule tests need from the backend they run on; each test program that compiles
// them defines these for its backend.
#pragma once

#include <cstdint>

namespace bonko::test {

// A fresh backend: no window, nothing queued, no timer, no other instance.
void UseWindowBackend();
// Lets `ms` milliseconds of the backend's clock pass.
void LetTimePass(uint32_t ms);

}  // namespace bonko::test
