// The main window: its start, its procedure by message number, the key mapping and the loop.
#include "shell/main_window.h"

#include <cstdio>

#include "graphics/presenter.h"
#include "platform/clock.h"
#include "platform/message_box.h"
#include "shell/application.h"
#include "shell/entry.h"
#include "shell/frame_pump.h"

namespace bonko {

using platform::WindowHandle;

namespace {

constexpr std::string_view kVideoError = "VIDEO ERROR!";
constexpr std::string_view kInputError = "INPUT ERROR!";
constexpr std::string_view kNoDisplay = "Failed to gain full screen control.";
constexpr std::string_view kNoViewport = "Failed to set the viewport.";
constexpr std::string_view kNoInput = "Failed to gain input control.";

// The accelerator table: Ctrl and a letter's key code.
struct Accelerator {
    uint16_t key;
    uint16_t command;
};
constexpr Accelerator kAccelerators[] = {{'A', platform::kCommandAbout}, {'Q', platform::kCommandClose}};

// Ends through EndProcess, so DestroyHandling does not run: no settings are saved and the
// application's shutdown is not called.
[[noreturn]] void Refused(std::string_view text, std::string_view caption) {
    platform::ShowMessageBox(text, caption);
    EndProcess(kExitPlatformRefused);
}

// One row of the key table: the button's entry in the key list and the events of its press and
// release; a press of 0 destroys the window instead (C and Start).
struct KeyRow {
    // A pointer to member, so the table can be constant while the key codes themselves are read
    // from keyList at each message.
    platform::KeyEntry platform::KeyList::*entry;
    uint32_t press;
    uint32_t release;
};
constexpr KeyRow kKeyRows[] = {
    {&platform::KeyList::up, UpPress, UpRelease},
    {&platform::KeyList::down, DownPress, DownRelease},
    {&platform::KeyList::left, LeftPress, LeftRelease},
    {&platform::KeyList::right, RightPress, RightRelease},
    {&platform::KeyList::a, APress, ARelease},
    {&platform::KeyList::b, BPress, BRelease},
    {&platform::KeyList::c, 0, CRelease},
    {&platform::KeyList::start, 0, StartRelease},
};

// The first matching row wins, so a code bound to two buttons acts only as the one listed earlier.
// A press of C or Start returns right after DestroyWindow, because the destroy handling deletes
// theApp and nothing may be queued in it afterwards.
void MapKey(WindowHandle window, bool down, uintptr_t first) {
    if (!theApp) return;
    const int16_t code = int16_t(uint16_t(first & 0xFFFF));
    for (const KeyRow& row : kKeyRows) {
        if ((keyList.*row.entry).keyCode != code) continue;
        if (down && row.press == 0) {
            platform::DestroyWindow(window);
            return;
        }
        theApp->queueInput(down ? row.press : row.release, platform::TickCount(), 0, 0);
        return;
    }
    // Reached only when no row matched: a button bound to Return takes the key, and no Enter event
    // is queued for it.
    if (code == platform::kKeyReturn)
        theApp->queueInput(down ? EnterPress : EnterRelease, platform::TickCount(), 0, 0);
}

// Stylus events are dropped while paused, not held back for the resume. The position comes packed
// in `second`.
void QueueStylus(uint32_t code, intptr_t second) {
    if (theApp && !framePump.paused)
        theApp->queueInput(code, platform::TickCount(), platform::PointX(second), platform::PointY(second));
}

// Undoes LoseForeground in reverse order: the platform resumes first, the input opens last. Input
// refused here ends the process even in the middle of a game, just as at the start.
void GainForeground() {
    platform::Resume();
    DisplayActive = true;
    if (!platform::OpenInput()) Refused(kNoInput, kInputError);
}

void LoseForeground() {
    DisplayActive = false;
    platform::CloseInput();
    platform::Suspend();
}

// The order matters. The settings are saved first, since the target that applicationSettings
// returns is made from the live object; then comes shutdown, then the delete. theApp and
// mainWindow are cleared so that later messages find null and skip them. The quit message ends
// RunMessageLoop with code 0.
void DestroyHandling() {
    platform::CloseDisplay();
    platform::CloseInput();
    if (theApp) {
        if (applicationSettings) SaveSettings(applicationSettings(*theApp));
        theApp->shutdown();
        delete theApp;
        theApp = nullptr;
    }
    mainWindow = nullptr;
    platform::PostQuitMessage(0);
}

// P, Pause and a pad's Start pause and resume; true for the messages of those keys.
bool PauseInput(uint32_t message, uintptr_t first) {
    const uint16_t code = uint16_t(first & 0xFFFF);
    const bool key = (message == platform::kMsgKeyDown || message == platform::kMsgKeyUp) &&
                     (code == platform::kKeyP || code == platform::kKeyPause);
    const bool pad = (message == platform::kMsgPadButtonDown || message == platform::kMsgPadButtonUp) &&
                     code == uint16_t(platform::PadButton::start);
    // Neither a pause key nor the pad's Start: the message goes on to the translator and the key
    // table.
    if (!key && !pad) return false;
    const bool down = message == platform::kMsgKeyDown || message == platform::kMsgPadButtonDown;
    // A key held down repeats its press: only the first one toggles.
    if (down && !framePump.pauseHeld) framePump.TogglePause(theApp);
    // Press, repeat, repeat, release toggles once: the first press sets the mark, the repeats find
    // it set, and the release clears it for the next press. The keys and the pad share this one
    // mark, so Start pressed while P is held does not toggle again.
    framePump.pauseHeld = down;
    return true;
}

// What the handheld never had goes to the application's translator first; nothing of it while
// paused. True when the message was taken.
bool Translated(uint32_t message, uintptr_t first, intptr_t second) {
    // Comes before the test for paused, or the key that paused the game could never resume it.
    if (PauseInput(message, first)) return true;
    // False lets the caller carry on with its own handling, so while paused a key still reaches
    // MapKey and C or Start can still close the window.
    if (!theApp || framePump.paused) return false;
    return theApp->translateInput(message, first, second);
}

intptr_t Command(WindowHandle window, uint32_t message, uintptr_t first, intptr_t second) {
    // Only the low 16 bits name the command; whatever is set above them plays no part in the
    // choice.
    switch (uint16_t(first & 0xFFFF)) {
        case platform::kCommandClose:
            platform::SendMessage(window, platform::kMsgActivate, platform::kInactive, intptr_t(window));
            // MainWindowProc has no case for the close message, so it ends up in DefWindowProc.
            platform::SendMessage(window, platform::kMsgClose, 0, 0);
            return 0;
        case platform::kCommandAbout:
            platform::ShowMessageBox(kAboutText, kAboutCaption);
            return 0;
        case platform::kCommandExit:
            // Destroys the window directly, with no close message before it. RequestQuit comes
            // this way.
            platform::DestroyWindow(window);
            return 0;
        default:
            return platform::DefWindowProc(window, message, first, second);
    }
}

}  // namespace

// Each step relies on those before it: the display opens on the window, the surfaces on the
// display, and the back buffer takes the format the surfaces were set up with. The application's
// init comes after all of them, and the window is shown last, so no frame is asked for by showing
// it before init has succeeded.
StartResult InitWindowAndDisplay(int showState) {
    mainWindow = nullptr;
    if (platform::RaiseExistingInstance(kWindowClassName, kWindowTitle)) return StartResult::OtherInstance;
    // The create handling chooses the presenter and starts the start timer before this returns.
    mainWindow = platform::CreateMainWindow(kWindowClassName, kWindowTitle, MainWindowProc, kWindowWidth,
                                            kWindowHeight);
    if (!mainWindow) return StartResult::NoWindow;

    if (!platform::OpenDisplay(mainWindow, platform::kFullScreen)) Refused(kNoDisplay, kVideoError);
    PixelFormat format = theApp ? theApp->pixelFormat : PixelFormat::Rgb565;
    if (!SetUpDisplaySurfaces(format)) Refused(kNoDisplay, kVideoError);
    // Written back after the surfaces are set up, so that the application and the back buffer work
    // with the same format.
    if (theApp) theApp->pixelFormat = format;
    if (!platform::SetViewport(0, kWindowHeight, 0, 0)) Refused(kNoViewport, kVideoError);
    if (!platform::OpenInput()) Refused(kNoInput, kInputError);
    keyList = platform::GetDefaultKeys(platform::kPortraitKeys);
    CreateBackBuffer(format);
    if (theApp && !theApp->init()) {
        std::fputs("BONKO: the game could not be started.\n", stderr);
        // Ends the process without the destroy handling, so a game that did not start saves no
        // settings.
        EndProcess(kExitInitFailed);
    }
    // The first paint is the loop's first message; the platform asks for it by showing the window.
    platform::ShowWindow(mainWindow, showState);
    return StartResult::Running;
}

intptr_t MainWindowProc(WindowHandle window, uint32_t message, uintptr_t first, intptr_t second) {
    switch (message) {
        case platform::kMsgCreate:
            // Runs inside CreateMainWindow, while mainWindow is still null; that is why the timer
            // is set on `window`.
            framePump.Start(ChoosePresenter());
            platform::SetTimer(window, kStartTimerId, kStartTimerMs);
            return 0;
        case platform::kMsgDestroy:
            DestroyHandling();
            return 0;
        case platform::kMsgActivate:
        case platform::kMsgSetFocus:
            GainForeground();
            return 0;
        case platform::kMsgKillFocus:
        case platform::kMsgHibernate:
            // Keys held are let go: their releases may never come.
            framePump.pauseHeld = false;
            // Called directly, not through Translated, which withholds messages while paused: the
            // application must hear of the lost focus even then. The answer is ignored, as the
            // foreground is given up either way.
            if (theApp) theApp->translateInput(message, first, second);
            LoseForeground();
            return platform::DefWindowProc(window, message, first, second);
        case platform::kMsgPaint:
            // This keeps the frames coming: each paint asks for the next. Until the start timer
            // has fired OnPaint returns false, and a paint happens only when something else asks
            // for it.
            if (framePump.OnPaint(theApp)) platform::InvalidateWindow(window);
            return 0;
        case platform::kMsgSettingChange:
            return 0;
        case platform::kMsgKeyDown:
        case platform::kMsgKeyUp:
            if (!Translated(message, first, second)) MapKey(window, message == platform::kMsgKeyDown, first);
            return 0;
        case platform::kMsgPadButtonDown:
        case platform::kMsgPadButtonUp:
        case platform::kMsgPadStick:
            // The answer is dropped because pad messages have no further handling here; what the
            // translator leaves is ignored.
            Translated(message, first, second);
            return 0;
        case platform::kMsgCommand:
            return Command(window, message, first, second);
        case platform::kMsgTimer:
            // Stopped at its first firing, since from then on the paints ask for one another.
            platform::KillTimer(window, kStartTimerId);
            framePump.OnStartTimer();
            platform::InvalidateWindow(window);
            return 0;
        case platform::kMsgStylusDown:
            if (!Translated(message, first, second)) QueueStylus(PenDown, second);
            return 0;
        case platform::kMsgStylusUp:
            // Releases skip the translator, so a PenUp can be queued although the translator took
            // its press; whoever reads the queue must accept a release with no press before it.
            QueueStylus(PenUp, second);
            return 0;
        case platform::kMsgAltStylusDown:
            if (!Translated(message, first, second)) QueueStylus(AltPenDown, second);
            return 0;
        case platform::kMsgAltStylusUp:
            QueueStylus(AltPenUp, second);
            return 0;
        default:
            return platform::DefWindowProc(window, message, first, second);
    }
}

// Runs before dispatch, so Ctrl+A and Ctrl+Q never reach MapKey as presses. Their key-up messages
// are not caught and are dispatched as usual.
bool TranslateAccelerator(const platform::Message& message) {
    if (message.message != platform::kMsgKeyDown || !(message.second & platform::kKeyCtrlDown)) return false;
    if (!mainWindow || message.window != mainWindow) return false;
    for (const Accelerator& a : kAccelerators)
        if (uint16_t(message.first & 0xFFFF) == a.key) {
            platform::SendMessage(mainWindow, platform::kMsgCommand, a.command | platform::kFromAccelerator,
                                  0);
            return true;
        }
    return false;
}

int RunMessageLoop() {
    platform::Message message;
    while (platform::GetMessage(message))
        if (!TranslateAccelerator(message)) platform::DispatchMessage(message);
    // The message that ended the loop carries the exit code in `first`: the 0 that DestroyHandling
    // posted, when the window's end brought it.
    return int(message.first);
}

// Posted, not sent, because DestroyHandling deletes theApp, which may still be running the update
// or render that called this. Without a window it does nothing.
void RequestQuit() {
    if (mainWindow) platform::PostMessage(mainWindow, platform::kMsgCommand, platform::kCommandExit, 0);
}

}  // namespace bonko
