// The process entry sequence: create the application, load the settings, open the window and the
// display, run the message loop. The window layer supplies the steps it owns.
#pragma once

namespace bonko {

class Application;

struct EntryServices {
    Application* (*createApp)() = nullptr;                  // null when it cannot be allocated
    void (*loadSettings)() = nullptr;                       // before any window exists
    bool (*initWindowAndDisplay)(int showState) = nullptr;  // false: end with exit code 0
    void (*loadAccelerators)() = nullptr;
    int (*runMessageLoop)() = nullptr;  // until the quit message; its exit code
};

// Runs the entry sequence; returns the process exit code. The application object is published in
// theApp before the settings are loaded.
int RunEntry(const EntryServices& services, int showState);

}  // namespace bonko
