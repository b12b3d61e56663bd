// The install and temporary directories, the paths built from them, and the search that finds the
// install directory by looking for the game's executable.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/files.h"
#include "shell/process.h"

namespace bonko {

// The file that marks the install directory: the game's executable.
inline constexpr std::string_view kExecutableName = "bonko";

// installDir and tempDir are in the shell's process state.

// Directories longer than this are not taken from the stored setting (the search runs instead).
inline constexpr size_t kMaxDirectoryBytes = 4095;

// A file opened for reading only to learn that it is there.
class FileHandle {
  public:
    bool Open(const std::string& path) { return file_.OpenForReading(path); }
    bool Close() {
        file_.Close();
        return true;
    }
    bool IsOpen() const { return file_.IsOpen(); }

  private:
    platform::File file_;
};

// installDir = `stored` with exactly one '/' at its end (an empty one is the root). A relative
// stored directory, or one longer than kMaxDirectoryBytes, leaves installDir as it was.
void SetInstallDirFromStored(std::string_view stored);

// Searches `directory` (ending with '/') and, depth-first in listing order, every directory below
// it for a regular file called `name`; the first one found sets installDir to the directory that
// holds it. Symbolic links are never followed, /proc, /sys and /dev are not entered, and neither is
// a directory another user may write to (a shared /tmp, someone else's home): anyone could plant
// the marker there.
bool FindInstallDir(const std::string& directory, std::string_view name);

// Where a search "from the root" looks: `firstDirectory` (the running executable's directory) is
// tried before the walk of `root`, which then is the fallback. Tests point both at a small tree.
struct InstallSearch {
    InstallSearch() = default;
    InstallSearch(std::string searchRoot, std::string first, std::vector<std::string> files = {})
        : root(std::move(searchRoot)), firstDirectory(std::move(first)), gameFiles(std::move(files)) {}

    std::string root = "/";
    std::string firstDirectory;  // empty: no shortcut
    // Files that, all present in firstDirectory, make it the install directory whatever the
    // executable is called (the game names its archives); empty: only the marker does.
    std::vector<std::string> gameFiles;
};
InstallSearch DefaultInstallSearch();
// installDir = search.firstDirectory when the marker or all of search.gameFiles lie there; false
// (installDir as it was) otherwise, and when users other than this one may change the directory
// (refused as the search refuses one, and said once a run on stderr).
bool TakeExecutableDirectory(const InstallSearch& search);
bool FindInstallDirFromRoot(const InstallSearch& search);

// When installDir holds no executable, or others may change it (said as above), searches from the
// root, which replaces installDir when it finds one.
void VerifyInstallDir(const InstallSearch& search);

// tempDir = the process's private temporary directory; false when it cannot be made.
bool QueryTempDir();

std::string InstallPath(std::string_view name);
std::string TempPath(std::string_view name);

}  // namespace bonko
