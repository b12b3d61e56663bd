// The entry sequence, independent of the window layer that provides its platform steps.
#include "shell/entry.h"

#include "shell/application.h"

namespace bonko {

int RunEntry(const EntryServices& services, int showState) {
    theApp = services.createApp ? services.createApp() : nullptr;
    if (!theApp) return 0;
    if (services.loadSettings) services.loadSettings();
    if (!services.initWindowAndDisplay || !services.initWindowAndDisplay(showState)) return 0;
    if (services.loadAccelerators) services.loadAccelerators();
    return services.runMessageLoop ? services.runMessageLoop() : 0;
}

}  // namespace bonko
