// The process the save-survival test kills and fails: the real save of the settings, started on
// a byte from stdin once the program is loaded, so that every kill and injected error lands in
// the save itself.
//
//   settings_save_probe SCORE FLAGS INSTALLDIR   (the settings file from $XDG_DATA_HOME)
//
// Writes "ready\n" to stdout, waits for one byte on stdin, saves, exits 0.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "shell/paths.h"
#include "shell/settings.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fputs("usage: settings_save_probe SCORE FLAGS INSTALLDIR\n", stderr);
        return 2;
    }
    int32_t highScore = int32_t(std::strtol(argv[1], nullptr, 10));
    bool showFrameRate = false, musicEnabled = true, soundEnabled = true;
    bonko::SettingsTarget target{highScore, showFrameRate, musicEnabled, soundEnabled};
    bonko::ApplyFlags(target, uint32_t(std::strtoul(argv[2], nullptr, 10)));
    bonko::installDir = argv[3];
    if (::write(1, "ready\n", 6) != 6) return 3;
    char go;
    if (::read(0, &go, 1) != 1) return 3;
    bonko::SaveSettings(target);
    return 0;
}
