// A small application on the real desktop backend, for the tests that drive a window under Xvfb:
// the shell's entry sequence and message loop with a stand-in for the game that prints what it
// gets, shows where it was tapped, and keeps one tap count as its high score.
#include <cstdio>

#include "graphics/surface.h"
#include "platform/files.h"
#include "shell/application.h"
#include "shell/entry.h"
#include "shell/paths.h"

namespace bonko {
namespace {

struct Probe final : Application {
    int32_t highScore = 0;
    bool showFrameRate = false, musicEnabled = true, soundEnabled = true;
    int16_t lastX = -1, lastY = -1;

    bool init() override {
        std::printf("init highScore=%d\n", int(highScore));
        std::fflush(stdout);
        return true;
    }
    bool shutdown() override {
        std::printf("shutdown highScore=%d\n", int(highScore));
        std::fflush(stdout);
        return true;
    }
    bool update(int32_t, float) override {
        for (auto* node = inputQueue.first(); node; node = inputQueue.next()) {
            const InputEvent& e = node->event;
            std::printf("input 0x%x %d %d\n", unsigned(e.code), int(e.x), int(e.y));
            if (e.code == PenDown) {
                ++highScore;
                lastX = e.x;
                lastY = e.y;
            }
        }
        if (!inputQueue.empty()) std::fflush(stdout);
        inputQueue.clear();
        return true;
    }
    // Blue, with a red top-left quarter (so a screenshot shows the scale and the placement) and a
    // white 8 x 8 block where the last tap landed.
    bool render(Surface& target) override {
        FillRectClipped(target, 0, 0, 240, 320, 0, 0, 255);
        FillRectClipped(target, 0, 0, 120, 160, 255, 0, 0);
        if (lastX >= 0) FillRectClipped(target, lastX / 8 * 8, lastY / 8 * 8, 8, 8, 255, 255, 255);
        return true;
    }
};

Application* MakeProbe() {
    return new Probe;
}

SettingsTarget BindProbe(Application& app) {
    auto& p = static_cast<Probe&>(app);
    return {p.highScore, p.showFrameRate, p.musicEnabled, p.soundEnabled};
}

}  // namespace
}  // namespace bonko

int main() {
    bonko::EntryServices services;
    services.createApp = bonko::MakeProbe;
    services.settingsOf = bonko::BindProbe;
    // The probe is no game: the search for one stays in its own directory.
    const std::string here = bonko::platform::ExecutableDirectory();
    services.installSearch = {here.empty() ? std::string("/nonexistent/") : here, here};
    return bonko::RunEntry(services, 1);
}
