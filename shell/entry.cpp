// The entry sequence: the one application object, its settings, the window, the message loop.
#include "shell/entry.h"

#include <cstdio>
#include <cstdlib>

#include "platform/window.h"
#include "shell/application.h"
#include "shell/main_window.h"

namespace bonko {

namespace {

// A start that ends early takes its object with it, so that nothing is left for the caller.
int EndEarly(int code) {
    delete theApp;
    theApp = nullptr;
    return code;
}

}  // namespace

int RunEntry(const EntryServices& services, int showState) {
    theApp = services.createApp ? services.createApp() : nullptr;
    if (!theApp) {
        std::fputs("BONKO: not enough memory to start.\n", stderr);
        return kExitNoApplication;
    }
    applicationSettings = services.settingsOf;
    if (applicationSettings) {
        SettingsTarget target = applicationSettings(*theApp);
        LoadSettings(target, services.installSearch);
    }
    switch (InitWindowAndDisplay(showState)) {
        case StartResult::OtherInstance:
            return EndEarly(platform::OtherInstanceElsewhere() ? kExitOtherDisplay : kExitOk);
        case StartResult::NoWindow:
            std::fputs("BONKO: the window could not be created.\n", stderr);
            return EndEarly(kExitNoWindow);
        case StartResult::Running:
            break;
    }
    return RunMessageLoop();
}

void EndProcess(int code) {
    std::fflush(stderr);
    std::exit(code);
}

}  // namespace bonko
