// The private data directory: made with mkdtemp, removed with everything in it at exit.
#include "shell/private_data.h"

#include <stdlib.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace bonko {
namespace {

std::string privateDataDir;

void RemovePrivateDataDir() {
    if (privateDataDir.empty()) return;
    std::error_code ignored;
    std::filesystem::remove_all(privateDataDir, ignored);
    privateDataDir.clear();
}

}  // namespace

bool UsePrivateDataDir(const char* program) {
    if (!privateDataDir.empty()) return true;
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + program + "-data-XXXXXX";
    if (!::mkdtemp(pattern.data())) {
        std::fprintf(stderr, "%s: cannot make a private data directory %s: %s\n", program, pattern.c_str(),
                     std::strerror(errno));
        return false;
    }
    if (pattern[0] != '/') {  // a relative TMPDIR: the settings want the whole path
        std::error_code ignored;
        pattern = std::filesystem::absolute(pattern, ignored).string();
    }
    privateDataDir = pattern + '/';
    std::atexit(RemovePrivateDataDir);
    ::setenv("XDG_DATA_HOME", privateDataDir.c_str(), 1);
    return true;
}

const std::string& PrivateDataDir() {
    return privateDataDir;
}

}  // namespace bonko
