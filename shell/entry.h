// The process entry sequence: create the application, load the settings, open the window and the
// display, run the message loop until the quit message.
#pragma once

#include "shell/paths.h"
#include "shell/settings.h"

namespace bonko {

class Application;

// Exit codes. A start that fails never reports success; a second instance, which did its job by
// raising the first, does; one refused because the first runs on another display does not.
inline constexpr int kExitOk = 0;
inline constexpr int kExitPlatformRefused =
    1;  // display, viewport or input refused; a message box said which
inline constexpr int kExitNoWindow = 2;
inline constexpr int kExitNoApplication = 3;
inline constexpr int kExitInitFailed = 4;
inline constexpr int kExitOtherDisplay = 5;  // the game already runs on another display: refused

// What differs between the game and a test: how the application object is made, how its settings
// bind to it, and where the search for the install directory looks.
struct EntryServices {
    Application* (*createApp)() = nullptr;                 // null when it cannot be allocated
    SettingsTarget (*settingsOf)(Application&) = nullptr;  // null: nothing is loaded or saved
    InstallSearch installSearch = DefaultInstallSearch();
};

// Runs the entry sequence and the message loop; returns the process exit code. The application
// object is published in theApp before the settings are loaded. (A headless loop that its driver
// stops returns with the window and the object still there, for the caller to look at.)
int RunEntry(const EntryServices& services, int showState);

// Ends the process at once with `code`, without the destroy handling (nothing is saved). Goes
// through std::exit, so the private temporary directory is still removed.
[[noreturn]] void EndProcess(int code);

}  // namespace bonko
