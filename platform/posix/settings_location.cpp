// Where the settings file lives: $XDG_DATA_HOME (or ~/.local/share) and the game's folders in it.
#include "platform/posix/settings_location.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>

#include "platform/files.h"
#include "platform/settings_store.h"

namespace bonko::platform {
namespace {

// Lets callers append a part that begins with '/' without doubling it: "/data//" becomes "/data",
// and a lone "/" becomes empty, so "/.local/share/" added to it still has one leading slash.
std::string WithoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path == "/" ? "" : path;
}

}  // namespace

// Tries the variable, then HOME, then the password database, and takes only absolute paths: a
// relative or empty value counts as unset. The result ends with '/' on the HOME path only because
// `underHome` does.
std::string UserDirectory(const char* xdgVariable, std::string_view underHome) {
    const char* xdg = std::getenv(xdgVariable);
    if (xdg && xdg[0] == '/') return WithoutTrailingSlashes(xdg) + '/';
    const char* home = std::getenv("HOME");
    std::string base;
    if (home && home[0] == '/') {
        base = home;
    } else if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir && pw->pw_dir[0] == '/') {
        // Copied at once, since getpwuid's entry is static storage that a later call may
        // overwrite.
        base = pw->pw_dir;
    } else {
        return {};
    }
    return WithoutTrailingSlashes(base) + std::string(underHome);
}

namespace {

constexpr std::string_view kSubdirectory = "Larkwell/Bonkathon/";
constexpr std::string_view kFileName = "settings.ini";

}  // namespace

std::string SettingsDirectory() {
    const std::string base = UserDirectory("XDG_DATA_HOME", "/.local/share/");
    return base.empty() ? std::string() : base + std::string(kSubdirectory);
}

std::string SettingsFilePath() {
    const std::string directory = SettingsDirectory();
    return directory.empty() ? std::string() : directory + std::string(kFileName);
}

bool IsDirectoryFollowingLinks(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool MakeDirectoryChain(const std::string& directory) {
    if (IsDirectoryFollowingLinks(directory)) return true;
    // Starts at index 1 to skip the root slash. "/a/b/" tries "/a", then "/a/b"; a last part with
    // no slash after it would not be made.
    for (size_t slash = directory.find('/', 1); slash != std::string::npos;
         slash = directory.find('/', slash + 1)) {
        const std::string part = directory.substr(0, slash);
        if (IsDirectoryFollowingLinks(part)) continue;
        // The second look accepts a directory that another process made between the check above
        // and mkdir.
        if (::mkdir(part.c_str(), 0777) == 0 || IsDirectoryFollowingLinks(part)) continue;
        // Something other than a directory in the way says so, not merely that it exists.
        if (errno == EEXIST) errno = ENOTDIR;
        return false;
    }
    return true;
}

}  // namespace bonko::platform
