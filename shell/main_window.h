// The main window: opening it with the display, its window procedure (frames, input, focus,
// commands, the end of the program), the accelerators and the message loop.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/display.h"
#include "platform/window.h"
#include "shell/process.h"
#include "shell/settings.h"
#include "shell/version.h"

namespace bonko {

class Application;

inline constexpr std::string_view kWindowClassName = "BONKO";
inline constexpr std::string_view kWindowTitle = "BONKO";
inline constexpr int kWindowWidth = platform::kScreenWidth;
inline constexpr int kWindowHeight = platform::kScreenHeight;

inline constexpr std::string_view kAboutCaption = "About BONKO";
inline constexpr std::string_view kAboutText = "BONKO Version " BONKO_VERSION "\nOffice weeks for Linux";

enum class StartResult {
    Running,
    OtherInstance,  // it was asked to come to the front; nothing was created
    NoWindow,
};

// Everything from the single-instance check to the application's init. A display, viewport or
// input that is refused ends the process (kExitPlatformRefused) after its message box; an init
// that fails ends it with kExitInitFailed.
StartResult InitWindowAndDisplay(int showState);

intptr_t MainWindowProc(platform::WindowHandle window, uint32_t message, uintptr_t first, intptr_t second);

// Ctrl+A (About) and Ctrl+Q (close) on the main window: the command is sent, and true means the
// message must not be dispatched.
bool TranslateAccelerator(const platform::Message& message);

// Gets and dispatches messages until the quit message; returns its exit code.
int RunMessageLoop();

// Asks for the end of the program from inside a frame: the window is destroyed once the current
// message has been handled, never under the caller's feet.
void RequestQuit();

}  // namespace bonko
