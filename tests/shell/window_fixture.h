// A game stand-in that writes down what the shell does to it, and a clean shell for each test of
// the main window and the entry sequence.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "graphics/presenter.h"
#include "platform/files.h"
#include "platform/headless/headless.h"
#include "platform/settings_store.h"
#include "platform/window.h"
#include "shell/application.h"
#include "shell/entry.h"
#include "shell/frame_pump.h"
#include "shell/main_window.h"
#include "shell/settings.h"
#include "tests/support/fresh_process.h"
#include "tests/support/scratch.h"

namespace bonko {

inline bool operator==(const InputEvent& a, const InputEvent& b) {
    return a.code == b.code && a.tick == b.tick && a.x == b.x && a.y == b.y;
}
inline void PrintTo(const InputEvent& e, std::ostream* os) {
    *os << "{0x" << std::hex << e.code << std::dec << " @" << e.tick << " " << e.x << "," << e.y << "}";
}

}  // namespace bonko

namespace bonko::test {

// What happened to the game, kept after the object is gone.
struct Journal {
    std::vector<std::string> calls;               // "init", "update", "render", "shutdown", "deleted"
    std::vector<int32_t> elapsed;                 // per update
    std::vector<std::vector<InputEvent>> inputs;  // the queue each update found
    PixelFormat formatAtInit = PixelFormat::Rgb565;
    int32_t highScoreAtInit = -1;
};
inline Journal journal;

struct TestGame : Application {
    bool initResult = true;
    bool quitInUpdate = false;      // asks for the end from inside its frame, as the quit button does
    int32_t scoreAfterUpdate = -1;  // the best score the first update sets, when not -1

    int32_t highScore = 0;
    bool showFrameRate = false;
    bool musicEnabled = true;
    bool soundEnabled = true;

    ~TestGame() override { journal.calls.push_back("deleted"); }
    bool init() override {
        journal.calls.push_back("init");
        journal.formatAtInit = pixelFormat;
        journal.highScoreAtInit = highScore;
        return initResult;
    }
    bool shutdown() override {
        journal.calls.push_back("shutdown");
        return true;
    }
    bool update(int32_t ms, float) override {
        journal.calls.push_back("update");
        journal.elapsed.push_back(ms);
        std::vector<InputEvent> events;
        for (auto* node = inputQueue.first(); node; node = inputQueue.next())
            events.push_back(node->event);
        journal.inputs.push_back(events);
        inputQueue.clear();
        if (scoreAfterUpdate >= 0) highScore = scoreAfterUpdate;
        if (quitInUpdate) RequestQuit();
        return true;
    }
    bool render(Surface&) override {
        journal.calls.push_back("render");
        return true;
    }
};

inline SettingsTarget BindTestGame(Application& app) {
    auto& game = static_cast<TestGame&>(app);
    return {game.highScore, game.showFrameRate, game.musicEnabled, game.soundEnabled};
}

inline TestGame* Game() {
    return static_cast<TestGame*>(theApp);
}

// The events queued on the game and not yet taken by an update.
inline std::vector<InputEvent> Queued() {
    std::vector<InputEvent> events;
    if (theApp)
        for (auto* node = theApp->inputQueue.first(); node; node = theApp->inputQueue.next())
            events.push_back(node->event);
    return events;
}

class ShellTest : public FreshProcessTest {
  protected:
    void SetUp() override {
        ::setenv("XDG_DATA_HOME", data_.path().c_str(), 1);
        Restart();
        ASSERT_TRUE(platform::MakeDirectory(tree_ / "game"));
        ASSERT_TRUE(WriteFile(tree_ / "game/bonko", ""));
        search_ = {tree_.path(), ""};
    }
    void TearDown() override {
        FreshProcessTest::TearDown();
        headless::SetMessageBoxEcho(true);
        ::unsetenv("XDG_DATA_HOME");
    }

    // A fresh process as each test starts on, for the next case of a table: no game, no window,
    // message boxes kept quiet, an empty journal, the test game's settings bound.
    void Restart() {
        FreshProcess();
        headless::SetMessageBoxEcho(false);
        journal = {};
        applicationSettings = BindTestGame;
    }

    // The game object made and the window opened, as the entry sequence does it.
    void Start(TestGame* game = new TestGame, int showState = 1) {
        theApp = game;
        ASSERT_EQ(InitWindowAndDisplay(showState), StartResult::Running);
    }

    // Makes the settings key, so that the destroy handling has somewhere to write.
    static void MakeSettingsKey() {
        platform::SettingsKey key;
        ASSERT_TRUE(key.Create(kSettingsParentKey));
        ASSERT_TRUE(key.Create(kSettingsKey));
    }
    static int64_t StoredNumber(std::string_view name) {
        platform::SettingsKey key;
        if (!key.Open(kSettingsKey, platform::KeyAccess::Read)) return -1;
        uint8_t data[4];
        size_t size = sizeof data;
        if (!key.Read(name, data, &size) || size != 4) return -1;
        uint32_t value;
        std::memcpy(&value, data, 4);
        return value;
    }

    static void Post(uint32_t message, uintptr_t first = 0, intptr_t second = 0) {
        ASSERT_TRUE(platform::PostMessage(mainWindow, message, first, second));
    }
    static intptr_t Send(uint32_t message, uintptr_t first = 0, intptr_t second = 0) {
        return platform::SendMessage(mainWindow, message, first, second);
    }
    // The quit message's exit code when it is the next message, else -1.
    static int PendingQuit() {
        platform::Message m;
        if (!platform::PeekMessage(m) || m.message != platform::kMsgQuit) return -1;
        return int(m.first);
    }
    static int Count(const std::string& call) {
        int n = 0;
        for (const auto& c : journal.calls)
            n += c == call;
        return n;
    }

    ScratchDir data_;
    ScratchDir tree_;
    InstallSearch search_;
};

}  // namespace bonko::test
