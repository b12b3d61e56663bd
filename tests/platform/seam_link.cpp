// Every function of the platform seam, referenced once: linked against a backend, a function the
// backend lacks is a link error. The check is the build itself; the program is never run.
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/files.h"
#include "platform/message_box.h"
#include "platform/settings_store.h"
#include "platform/threads.h"
#include "platform/wave_out.h"
#include "platform/window.h"
#include "platform/window_placement.h"

namespace {

using namespace bonko::platform;

// Storing each address in a volatile object keeps the reference through any optimisation.
template <class T>
volatile T kept;
// T is deduced as the exact pointer type, so functions with the same signature share one kept
// object and overwrite each other's address. That does no harm: the value is never read, and a
// volatile store has to be made even when a later one replaces it.
template <class T>
void Keep(T function) {
    kept<T> = function;
}

}  // namespace

int main() {
    Keep(&TickCount);
    Keep(&Sleep);
    Keep(&ShowMessageBox);
    Keep(&StartThread);
    Keep(&CloseThread);

    // Taking an address needs no arguments and no device, so one plain line per function is
    // enough.
    Keep(&WaveOutDeviceCount);
    // WaveOutOpen is overloaded, so its bare name gives the template no single type to deduce.
    // Each cast spells out one signature and so picks one overload; this one reports through a
    // WaveCompletion and a uintptr_t, the next through a shared Event.
    Keep(static_cast<WaveResult (*)(WaveOutHandle*, const AudioFormat&, WaveCompletion, uintptr_t)>(
        &WaveOutOpen));
    Keep(static_cast<WaveResult (*)(WaveOutHandle*, const AudioFormat&, std::shared_ptr<Event>)>(
        &WaveOutOpen));
    Keep(&WaveOutPrepareHeader);
    Keep(&WaveOutUnprepareHeader);
    Keep(&WaveOutWrite);
    Keep(&WaveOutPause);
    Keep(&WaveOutRestart);
    Keep(&WaveOutClose);
    Keep(&WaveOutGetVolume);
    Keep(&WaveOutSetVolume);

    Keep(&EntryExists);
    Keep(&IsRegularFile);
    Keep(&IsRealDirectory);
    // Members of a class are kept as pointers to members, which need no object to be made.
    Keep(&DirectoryListing::Open);
    Keep(&DirectoryListing::Next);
    Keep(&DirectoryListing::Close);
    Keep(&File::OpenForReading);
    Keep(&File::CreateForWriting);
    Keep(&File::Read);
    Keep(&File::Write);
    Keep(&File::Seek);
    Keep(&File::Tell);
    Keep(&File::Size);
    Keep(&File::SetTimes);
    Keep(&File::Sync);
    Keep(&File::Close);
    // An assignment operator may have several overloads, and the cast names the one that takes
    // File&&. The signature has to match the declaration, or the file does not compile.
    Keep(static_cast<File& (File::*)(File &&) noexcept>(&File::operator=));
    Keep(&DeleteFile);
    Keep(&SetReadOnly);
    Keep(&MakeDirectory);
    Keep(&RenameFile);
    Keep(&SyncDirectory);
    Keep(&ExecutableDirectory);
    Keep(&PrivateTempDirectory);

    Keep(&SettingsKey::Open);
    Keep(&SettingsKey::Create);
    Keep(&SettingsKey::Read);
    Keep(&SettingsKey::Write);
    Keep(&SettingsKey::Close);
    Keep(&SettingsFilePath);
    Keep(&ParseSettingsFile);
    Keep(&FormatSettingsFile);
    Keep(&ValidSettingsName);

    Keep(&OpenDisplay);
    Keep(&CloseDisplay);
    Keep(&GetDisplayProperties);
    Keep(&SetViewport);
    Keep(&OpenInput);
    Keep(&CloseInput);
    Keep(&GetDefaultKeys);
    Keep(&Suspend);
    Keep(&Resume);
    Keep(&BeginDraw);
    Keep(&EndDraw);

    Keep(&RaiseExistingInstance);
    Keep(&OtherInstanceElsewhere);
    Keep(&CreateMainWindow);
    Keep(&ShowWindow);
    Keep(&DestroyWindow);
    Keep(&IsWindow);
    Keep(&PostMessage);
    Keep(&SendMessage);
    Keep(&PostQuitMessage);
    Keep(&SetTimer);
    Keep(&KillTimer);
    Keep(&InvalidateWindow);
    Keep(&GetMessage);
    Keep(&SetWindowPlacement);
    Keep(&GetWindowPlacement);
    Keep(&PeekMessage);
    Keep(&SetMessageObserver);
    Keep(&SetMessageFilter);
    Keep(&SetWindowTitle);
    Keep(&DispatchMessage);
    Keep(&DefWindowProc);
    // Reached only if the program were started; the stores above call nothing.
    return 0;
}
