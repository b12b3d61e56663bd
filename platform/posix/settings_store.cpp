// The settings store's keys and batches: the file's document read under the store's lock, changed,
// and written back whole.
#include "platform/settings_store.h"

#include <cstring>

#include "platform/posix/record_lock.h"
#include "platform/posix/settings_file.h"
#include "platform/posix/settings_format.h"
#include "platform/posix/settings_location.h"

namespace bonko::platform {

// --- SettingsBatch ------------------------------------------------------------------------------

struct SettingsBatch::State {
    RecordLock lock;
    std::string path;
    SettingsDocument document;
    bool readable = true;  // false: the file is there but cannot be read, and nothing may replace it
    std::string readError;
    std::vector<SettingsChange> changes;
};

namespace {
// State of the outermost live batch, which owns it. Batches opened meanwhile keep a null `state_`,
// and keys reach the shared document through this pointer.
SettingsBatch::State* activeBatch = nullptr;
}  // namespace

SettingsBatch::SettingsBatch() : state_(nullptr) {
    if (activeBatch) return;  // joins the open one
    state_ = new State;
    state_->path = SettingsFilePath();
    // The lock comes before the load: a document read earlier could miss another process's write
    // and then overwrite it on commit.
    TakeSettingsLock(SettingsDirectory(), state_->lock);
    state_->readable = LoadSettingsDocument(state_->path, state_->document, &state_->readError);
    activeBatch = state_;
}

// Changes not committed by now are dropped with the state; nothing is written here.
SettingsBatch::~SettingsBatch() {
    if (!state_) return;
    activeBatch = nullptr;
    delete state_;
}

SettingsCommit SettingsBatch::Commit() {
    // A joined batch reports the default result and writes nothing; its changes wait for the outer
    // batch's Commit.
    if (!state_) return {};
    if (!state_->readable) return {SettingsSaved::Failed, state_->readError};
    if (state_->changes.empty()) return {};
    const SettingsCommit commit =
        SaveSettingsDocument(state_->path, state_->document, state_->changes, state_->lock.held());
    state_->changes.clear();
    return commit;
}

namespace {

// The document a key reads: the open batch's, or the file as it is now.
SettingsDocument& CurrentDocument(SettingsDocument& scratch) {
    // Inside a batch, reads see its changes before they are committed. Otherwise the result refers
    // to `scratch`, so the caller must keep that alive while using any key or value found in it.
    if (activeBatch) return activeBatch->document;
    LoadSettingsDocument(SettingsFilePath(), scratch);
    return scratch;
}

bool Saved(const SettingsCommit& commit) {
    return commit.outcome == SettingsSaved::Saved || commit.outcome == SettingsSaved::NotFlushed;
}

}  // namespace

// --- SettingsKey ----------------------------------------------------------------------------------

bool SettingsKey::Open(std::string_view path, KeyAccess access) {
    // Closing first means a failed Open leaves the key closed, not still on its former path. Only
    // the path is kept, never a pointer into a document, because each later call may work on a
    // freshly loaded one.
    Close();
    SettingsDocument scratch;
    if (!FindKey(CurrentDocument(scratch), path)) return false;
    path_ = std::string(path);
    open_ = true;
    writable_ = access == KeyAccess::Write;
    return true;
}

bool SettingsKey::Create(std::string_view path) {
    Close();
    if (!ValidSettingsName(path, true)) return false;
    SettingsBatch own;  // joins the caller's batch when one is open
    // Never null here: `own` has either just set it or found it set.
    SettingsBatch::State& batch = *activeBatch;
    if (!batch.readable) return false;
    if (!FindKey(batch.document, path)) {
        batch.document.keys.push_back(SettingsKeyRecord{std::string(path), {}});
        batch.changes.push_back({std::string(path), {}});
        // `own.state_` is null when an outer batch is open; success then means only that the
        // document in memory has changed. A failed save returns with the key still closed.
        if (own.state_ && !Saved(own.Commit())) return false;
    }
    path_ = std::string(path);
    open_ = true;
    writable_ = true;
    return true;
}

// `*size` is the buffer's capacity going in and the value's length coming out. It changes only on
// success: a 4-byte value read with `*size` 2 returns false and leaves 2. A null buffer is
// accepted only for an empty value.
bool SettingsKey::Read(std::string_view name, uint8_t* buffer, size_t* size, uint32_t* type) const {
    if (!open_ || !size) return false;
    SettingsDocument scratch;
    SettingsKeyRecord* key = FindKey(CurrentDocument(scratch), path_);
    if (!key) return false;
    const SettingsValue* value = FindValue(*key, name);
    if (!value || value->data.size() > *size || (!buffer && !value->data.empty())) return false;
    if (!value->data.empty()) std::memcpy(buffer, value->data.data(), value->data.size());
    *size = value->data.size();
    if (type) *type = value->type;
    return true;
}

bool SettingsKey::Write(std::string_view name, uint32_t type, const uint8_t* data, size_t size) {
    if (!open_ || !writable_ || !ValidSettingsName(name, false) || size > kMaxSettingsValueBytes)
        return false;
    if (size > 0 && !data) return false;
    SettingsBatch own;  // joins the caller's batch when one is open
    SettingsBatch::State& batch = *activeBatch;
    if (!batch.readable) return false;
    // Looked up anew because the key may have left the file since it was opened; Write then fails
    // and does not make it again.
    SettingsKeyRecord* key = FindKey(batch.document, path_);
    if (!key) return false;
    SettingsValue value{std::string(name), type, std::vector<uint8_t>(data, data + size)};
    // Names match without regard to ASCII case, and the whole record is replaced: writing "volume"
    // over "Volume" leaves one value, now spelled "volume", with the new type and data.
    if (SettingsValue* existing = FindValue(*key, name))
        *existing = std::move(value);
    else
        key->values.push_back(std::move(value));
    batch.changes.push_back({path_, std::string(name)});
    return !own.state_ || Saved(own.Commit());
}

void SettingsKey::Close() {
    open_ = false;
    writable_ = false;
    path_.clear();
}

}  // namespace bonko::platform
