// Scratch directories and small file helpers shared by the tests that touch the file system.
#pragma once

#include <ftw.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

namespace bonko::test {

// A fresh directory under /tmp, removed with its contents when the object goes.
class ScratchDir {
  public:
    ScratchDir() {
        std::string pattern = "/tmp/bonko-test-XXXXXX";
        if (::mkdtemp(pattern.data())) path_ = pattern + '/';
    }
    ~ScratchDir() {
        if (!path_.empty())
            ::nftw(
                path_.c_str(), [](const char* p, const struct stat*, int, FTW*) { return ::remove(p), 0; },
                16, FTW_DEPTH | FTW_PHYS);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::string& path() const { return path_; }  // ends with '/'
    std::string operator/(std::string_view name) const { return path_ + std::string(name); }

  private:
    std::string path_;
};

inline bool WriteFile(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    return bool(out);
}

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The exit status of a command as system() or pclose() report it; -1 when it could not run or did
// not exit (a crash must not read as success).
inline int ExitStatus(int raw) {
    return raw != -1 && WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

// Runs a shell command; its exit status.
inline int Run(const std::string& command) {
    return ExitStatus(std::system(command.c_str()));
}

// Runs a shell command and returns what it printed on stdout.
inline std::string Capture(const std::string& command, int* status = nullptr) {
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0)
            out.append(buffer, n);
        const int rc = ::pclose(p);
        if (status) *status = ExitStatus(rc);
    } else if (status) {
        *status = -1;
    }
    return out;
}

// Runs `command` with its error output discarded and, when asked, its standard output kept in
// `output`; its exit status.
inline int RunCapturing(const std::string& command, std::string* output = nullptr) {
    int status = -1;
    const std::string out = Capture(command + " 2>/dev/null", &status);
    if (output) output->append(out);
    return status;
}

// Deterministic bytes that do not compress to nothing.
inline std::string PatternBytes(size_t size, uint32_t seed) {
    std::string s(size, '\0');
    for (size_t i = 0; i < size; ++i) {
        seed = seed * 1664525u + 1013904223u;
        s[i] = char(seed >> 24);
    }
    return s;
}

}  // namespace bonko::test
