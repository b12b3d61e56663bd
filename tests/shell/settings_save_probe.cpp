// The process the save-survival test kills and fails: the real save of the settings, started on
// a byte from stdin once the program is loaded, so that every kill and injected error lands in
// the save itself.
//
//   settings_save_probe SCORE FLAGS INSTALLDIR [serve]   (the settings file from $XDG_DATA_HOME)
//
// Writes "ready\n" to stdout, waits for one byte on stdin, saves, exits 0. With `serve`, saves
// many times over without a program start each: for each 'f' on stdin it forks a child, writes
// the child's process id, and the child saves on the next byte; once the child has ended, its
// wait status follows on a line of its own.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "shell/paths.h"
#include "shell/settings.h"

int main(int argc, char** argv) {
    if (argc != 4 && argc != 5) {
        std::fputs("usage: settings_save_probe SCORE FLAGS INSTALLDIR [serve]\n", stderr);
        return 2;
    }
    int32_t highScore = int32_t(std::strtol(argv[1], nullptr, 10));
    bool showFrameRate = false, musicEnabled = true, soundEnabled = true;
    bonko::SettingsTarget target{highScore, showFrameRate, musicEnabled, soundEnabled};
    bonko::ApplyFlags(target, uint32_t(std::strtoul(argv[2], nullptr, 10)));
    bonko::installDir = argv[3];
    if (::write(1, "ready\n", 6) != 6) return 3;
    char go;
    if (argc == 5) {
        while (::read(0, &go, 1) == 1) {
            // The go of a child killed before it read it is left over: only 'f' forks.
            if (go != 'f') continue;
            const pid_t child = ::fork();
            if (child == 0) {
                if (::read(0, &go, 1) != 1) ::_exit(3);
                bonko::SaveSettings(target);
                ::_exit(0);
            }
            int status = -1;
            std::printf("%d\n", int(child));
            std::fflush(stdout);
            if (child > 0) ::waitpid(child, &status, 0);
            std::printf("%d\n", status);
            std::fflush(stdout);
        }
        return 0;
    }
    if (::read(0, &go, 1) != 1) return 3;
    bonko::SaveSettings(target);
    return 0;
}
