// The settings file on disk: read whole, replaced through the File helpers, guarded by the store's
// record lock.
#include "platform/posix/settings_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "platform/files.h"
#include "platform/posix/settings_location.h"

namespace bonko::platform {
namespace {

constexpr std::string_view kFileName = "settings.ini";
constexpr std::string_view kLockName = ".settings.ini.lock";
// How long a rewrite waits for another program's lock before it goes ahead without it.
constexpr int kLockWaitMs = 3000;

// A lock file that cannot be opened is said once: every save of the run goes unlocked alike.
bool unopenableLockSaid = false;

// "DOING PATH: REASON" for the errno of a call that just failed.
std::string Failure(std::string_view doing, const std::string& path, int error) {
    return std::string(doing) + ' ' + path + ": " + std::strerror(error);
}

// True for a temporary file of a writer: CreateBeside's names, and the file's name, '.', six
// letters or digits, which builds before this one gave theirs (mkostemp's).
bool IsTemporaryName(std::string_view name) {
    if (File::IsBesideName(name)) return true;
    const std::string prefix = std::string(kFileName) + '.';
    if (name.size() != prefix.size() + 6 || !name.starts_with(prefix)) return false;
    for (char c : name.substr(prefix.size()))
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
    return true;
}

// Removes the temporary files a writer killed mid-save left in `directory`. Only with the store's
// lock held: every writer holds it while its own temporary file exists, so none of these is in
// use. Only regular files of our own user go; nothing is followed.
void RemoveStaleTemporaryFiles(const std::string& directory) {
    DIR* dir = ::opendir(directory.c_str());
    if (!dir) return;
    const int dfd = ::dirfd(dir);
    while (const dirent* d = ::readdir(dir)) {
        if (!IsTemporaryName(d->d_name)) continue;
        struct stat st;
        if (::fstatat(dfd, d->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
            st.st_uid == ::geteuid())
            ::unlinkat(dfd, d->d_name, 0);
    }
    ::closedir(dir);
}

}  // namespace

bool LoadSettingsDocument(const std::string& path, SettingsDocument& document, std::string* error) {
    document = {};
    if (path.empty()) return true;
    File file;
    if (!file.OpenForReading(path)) {
        const int why = errno;
        if (!EntryExists(path)) return true;
        struct stat st;
        const bool regular = ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
        if (error)
            *error = regular ? Failure("reading", path, why) : "reading " + path + ": not a regular file";
        return false;
    }
    std::string text(kMaxSettingsFileBytes, '\0');
    const int64_t n = file.Read(text.data(), text.size());
    if (n < 0) {
        if (error) *error = Failure("reading", path, errno);
        return false;
    }
    text.resize(size_t(n));
    document = ParseSettingsFile(text);
    return true;
}

void TakeSettingsLock(const std::string& directory, RecordLock& lock) {
    if (directory.empty() || !IsDirectoryFollowingLinks(directory)) return;
    const std::string path = directory + std::string(kLockName);
    if (!lock.Open(path, RecordLock::Create::IfMissing)) {
        if (!unopenableLockSaid)
            std::fprintf(stderr,
                         "BONKO: the settings' lock file %s cannot be opened (%s); two copies of the game "
                         "saving at once may lose one's change.\n",
                         path.c_str(), std::strerror(errno));
        unopenableLockSaid = true;
        return;
    }
    lock.Take(kLockWaitMs);
}

SettingsCommit SaveSettingsDocument(const std::string& path, const SettingsDocument& document,
                                    const std::vector<SettingsChange>& changes, bool locked) {
    const auto failed = [](std::string detail) {
        return SettingsCommit{SettingsSaved::Failed, std::move(detail)};
    };
    if (path.empty()) return failed("no home directory to keep the settings in");
    std::string text = FormatSettingsFile(document);
    if (text.size() > kMaxSettingsFileBytes) text = FormatSettingsFile(WithinBound(document, changes));
    if (text.size() > kMaxSettingsFileBytes) return failed("the settings do not fit the file's bound");
    const std::string directory = path.substr(0, path.rfind('/') + 1);
    if (!MakeDirectoryChain(directory)) return failed(Failure("making", directory, errno));
    if (locked) RemoveStaleTemporaryFiles(directory);

    // Only its user reads the file: it names where the game is installed.
    File file;
    std::string temp;
    if (!file.CreateBeside(path, &temp, 0600)) return failed(Failure("creating a file beside", path, errno));
    std::string detail;
    if (!file.Write(text.data(), text.size()))
        detail = Failure("writing", temp, errno);
    else if (!file.Sync())
        detail = Failure("flushing", temp, errno);
    if (!file.Close() && detail.empty()) detail = Failure("writing", temp, errno);
    if (detail.empty() && !RenameFile(temp, path)) detail = Failure("replacing", path, errno);
    if (!detail.empty()) {
        DeleteFile(temp);
        return failed(std::move(detail));
    }
    // The new file is in place; a failed flush only weakens its durability.
    if (!SyncDirectory(directory)) return {SettingsSaved::NotFlushed, Failure("flushing", directory, errno)};
    return {SettingsSaved::Saved, {}};
}

}  // namespace bonko::platform
