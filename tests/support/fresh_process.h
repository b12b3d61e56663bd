// The whole process back to its start for each test: every layer's process-wide state and the
// headless devices, through one call or one fixture base.
#pragma once

#include <gtest/gtest.h>

namespace bonko::test {

// The shell's state first (a game object still there is deleted while the layers below are as it
// left them), then the game's records, the sound bank, the presentation and the headless devices.
void FreshProcess();

// A fixture that starts and ends every test on a fresh process.
class FreshProcessTest : public ::testing::Test {
  protected:
    void SetUp() override { FreshProcess(); }
    void TearDown() override { FreshProcess(); }
};

// Gives a process-wide value (a switch, a flag) another value for the scope and puts the old one
// back when the scope ends, also when a failed assertion ends the test early.
template <class T>
class ScopedValue {
  public:
    ScopedValue(T& value, T during) : value_(value), before_(value) { value_ = during; }
    ~ScopedValue() { value_ = before_; }
    ScopedValue(const ScopedValue&) = delete;
    ScopedValue& operator=(const ScopedValue&) = delete;

  private:
    T& value_;
    T before_;
};

}  // namespace bonko::test
