// A process for the tests of the private temporary directory: makes it, prints it, and then
// exits (`exit`), waits to be killed (`hold`), or first forks a child that outlives it and prints
// the child's id too (`fork-hold`).
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "platform/files.h"

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    const std::string& directory = bonko::platform::PrivateTempDirectory();
    pid_t child = 0;
    if (std::strcmp(argv[1], "fork-hold") == 0 && (child = ::fork()) == 0)
        for (;;)
            ::pause();
    std::printf("%d %s\n", int(child), directory.c_str());
    std::fflush(stdout);
    if (std::strcmp(argv[1], "exit") == 0) return 0;
    for (;;)
        ::pause();
}
