// The install and temporary directories and the search for the executable.
#include "shell/paths.h"

#include <climits>
#include <cstdio>

namespace bonko {

namespace {

// Kernel views: huge, endless or harmful to read, and never an install location.
bool SkippedDirectory(std::string_view directory) {
    return directory == "/proc/" || directory == "/sys/" || directory == "/dev/";
}

// The game's files beside the executable may be links (into a build tree, a shared copy): they
// are followed, as the loading that reads them does.
bool HoldsGameFiles(const InstallSearch& search) {
    if (search.gameFiles.empty()) return false;
    for (const std::string& name : search.gameFiles) {
        FileHandle handle;
        if (!handle.Open(search.firstDirectory + name)) return false;
    }
    return true;
}

// A directory others may change is never the game's: anyone could put files there for it to load.
// Refused as the search refuses one, and said once a run.
bool TrustedDirectory(const std::string& directory) {
    if (!platform::WritableByOthers(directory)) return true;
    if (!shellProcess.unsafeDirectorySaid)
        std::fprintf(stderr,
                     "BONKO: %s is not used as the game's directory: users other than this one may change "
                     "what it holds.\n",
                     directory.c_str());
    shellProcess.unsafeDirectorySaid = true;
    return false;
}

}  // namespace

void SetInstallDirFromStored(std::string_view stored) {
    // A relative directory would make the assets depend on the working directory.
    if (!stored.empty() && stored.front() != '/') return;
    while (!stored.empty() && stored.back() == '/')
        stored.remove_suffix(1);
    if (stored.size() + 1 > kMaxDirectoryBytes) return;
    installDir = std::string(stored) + '/';
}

bool FindInstallDir(const std::string& directory, std::string_view name) {
    if (directory.empty() || name.empty() || platform::WritableByOthers(directory)) return false;
    if (platform::IsRegularFile(directory + std::string(name))) {
        installDir = directory;
        return true;
    }
    platform::DirectoryListing listing;
    if (!listing.Open(directory)) return false;
    platform::DirectoryEntry entry;
    while (listing.Next(entry)) {
        if (!entry.isDirectory) continue;
        const std::string below = directory + entry.name + '/';
        // A path the system cannot open ends the descent (bind-mount cycles end here too).
        if (below.size() >= PATH_MAX || SkippedDirectory(below)) continue;
        if (FindInstallDir(below, name)) return true;
    }
    return false;
}

InstallSearch DefaultInstallSearch() {
    return InstallSearch{"/", platform::ExecutableDirectory()};
}

bool TakeExecutableDirectory(const InstallSearch& search) {
    if (search.firstDirectory.empty() ||
        !(platform::IsRegularFile(search.firstDirectory + std::string(kExecutableName)) ||
          HoldsGameFiles(search)) ||
        !TrustedDirectory(search.firstDirectory))
        return false;
    installDir = search.firstDirectory;
    return true;
}

bool FindInstallDirFromRoot(const InstallSearch& search) {
    return TakeExecutableDirectory(search) || FindInstallDir(search.root, std::string(kExecutableName));
}

void VerifyInstallDir(const InstallSearch& search) {
    // An empty installDir would make the test relative to the working directory.
    FileHandle handle;
    if (!installDir.empty() && handle.Open(InstallPath(kExecutableName)) && TrustedDirectory(installDir)) {
        handle.Close();
        return;
    }
    FindInstallDirFromRoot(search);
}

bool QueryTempDir() {
    tempDir = platform::PrivateTempDirectory();
    return !tempDir.empty();
}

std::string InstallPath(std::string_view name) {
    return installDir + std::string(name);
}
std::string TempPath(std::string_view name) {
    return tempDir + std::string(name);
}

}  // namespace bonko
