// ResourceArchive: the boolean face of ZipReader that the game code uses.
#include "archive/resource_archive.h"

namespace bonko {

// path_ and openResult_ are updated even when the open fails, so a caller can still report which
// archive failed and why.
bool ResourceArchive::Open(const std::string& path) {
    if (reader_) Close();
    path_ = path;
    reader_ = ZipReader::Open(path, &openResult_);
    return reader_ != nullptr;
}

int32_t ResourceArchive::Find(std::string_view name) {
    if (!reader_) return -1;
    int32_t index = -1;
    // A member that is found but refused leaves its position in index and entry_ untouched, so
    // both failure kinds are reset here.
    if (reader_->Find(name, true, &index, &entry_) != ArchiveResult::Ok) {
        entry_ = ArchiveEntry{};
        entry_.index = -1;
        return -1;
    }
    return index;
}

bool ResourceArchive::GetEntry(int32_t index) {
    // On failure entry_ keeps its previous contents; either way a member partly read by
    // ReadToMemory starts over.
    return reader_ && reader_->GetEntry(index, &entry_) == ArchiveResult::Ok;
}

bool ResourceArchive::ReadToMemory(uint8_t* buffer, size_t length, int32_t index) {
    return reader_ && reader_->UnzipToMemory(index, buffer, length) == ArchiveResult::Ok;
}

bool ResourceArchive::ExtractToFile(const std::string& path, int32_t index) {
    return reader_ && reader_->UnzipToFile(index, path) == ArchiveResult::Ok;
}

bool ResourceArchive::Close() {
    // path_, openResult_ and entry_ outlive the reader.
    if (!reader_ || reader_->Close() != ArchiveResult::Ok) return false;
    reader_.reset();
    return true;
}

}  // namespace bonko
