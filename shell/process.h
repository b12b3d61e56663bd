// The shell's process-wide state, in one place with one reset: the application object, the main
// window and its keys, the frame pump, and the install and temporary directories.
#pragma once

#include <string>

#include "platform/display.h"
#include "shell/frame_pump.h"

namespace bonko {

class Application;
struct SettingsTarget;

struct ShellProcess {
    // The one application object of the process; empty before it is created and after it is
    // destroyed.
    Application* theApp = nullptr;
    // Empty until the window is created and again once it is destroyed.
    platform::WindowHandle mainWindow = nullptr;
    // The hardware buttons for portrait use, read when the display is opened.
    platform::KeyList keyList;
    // How the destroy handling reaches the settings of the application object; set by the entry.
    SettingsTarget (*applicationSettings)(Application&) = nullptr;
    // The frame pump of the main window.
    FramePump framePump;
    // Both end with '/' once set (the root alone is "/"); empty until the settings load sets them.
    std::string installDir;
    std::string tempDir;
    // Said once a run on stderr: the directories refused because other users may change them, and
    // the reason the settings cannot be saved (a later save failing alike says nothing more).
    bool unsafeDirectorySaid = false;
    std::string saveFailureSaid;

    // As at the start of the process; an application object still there is deleted (without its
    // shutdown, which belongs to the window's destroy handling).
    void Reset();
};
extern ShellProcess shellProcess;

// The names the shell's parts and the game use.
inline Application*& theApp = shellProcess.theApp;
inline platform::WindowHandle& mainWindow = shellProcess.mainWindow;
inline platform::KeyList& keyList = shellProcess.keyList;
inline auto& applicationSettings = shellProcess.applicationSettings;
inline FramePump& framePump = shellProcess.framePump;
inline std::string& installDir = shellProcess.installDir;
inline std::string& tempDir = shellProcess.tempDir;

}  // namespace bonko
