// The shell's process-wide state and its reset.
#include "shell/process.h"

#include "shell/application.h"

namespace bonko {

ShellProcess shellProcess;

void ShellProcess::Reset() {
    delete theApp;
    *this = ShellProcess{};
}

}  // namespace bonko
