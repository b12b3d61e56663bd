// The entry sequence: order of its steps and its exits.
#include "shell/entry.h"

#include <gtest/gtest.h>

#include <string>

#include "shell/application.h"

namespace bonko {
namespace {

std::string trace;
bool windowOk = true;
Application* created = nullptr;

Application* Create() {
    trace += "create ";
    return created = new Application;
}
Application* CreateFails() {
    return nullptr;
}
void LoadSettings() {
    trace += theApp ? "settings(app) " : "settings(none) ";
}
bool InitWindow(int show) {
    trace += "window(" + std::to_string(show) + ") ";
    return windowOk;
}
void Accelerators() {
    trace += "accelerators ";
}
int Loop() {
    trace += "loop";
    return 7;
}

class Entry : public ::testing::Test {
  protected:
    void SetUp() override {
        trace.clear();
        windowOk = true;
    }
    void TearDown() override {
        delete created;
        created = nullptr;
        theApp = nullptr;
    }
    EntryServices services{Create, LoadSettings, InitWindow, Accelerators, Loop};
};

TEST_F(Entry, RunsItsStepsInOrderAndReturnsTheLoopsExitCode) {
    EXPECT_EQ(RunEntry(services, 5), 7);
    EXPECT_EQ(trace, "create settings(app) window(5) accelerators loop");
    EXPECT_EQ(theApp, created);
}

TEST_F(Entry, WindowFailureEndsWithZeroBeforeTheLoop) {
    windowOk = false;
    EXPECT_EQ(RunEntry(services, 1), 0);
    EXPECT_EQ(trace, "create settings(app) window(1) ");
}

TEST_F(Entry, NoApplicationObjectEndsAtOnce) {
    services.createApp = CreateFails;
    EXPECT_EQ(RunEntry(services, 1), 0);
    EXPECT_EQ(trace, "");
    EXPECT_EQ(theApp, nullptr);
}

}  // namespace
}  // namespace bonko
