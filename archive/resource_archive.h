// ResourceArchive: the archive object the game holds (results as booleans).
//
// Typical use, as in the loading steps:
//   ResourceArchive sounds;
//   if (sounds.Open(InstallPath("Sounds.dat"))) {
//       const int32_t index = sounds.Find("hi.ogg");            // ASCII case ignored
//       if (index >= 0) sounds.ExtractToFile(TempPath("hi.ogg"), index);
//       sounds.Close();
//   }
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "archive/zip_reader.h"

namespace bonko {

class ResourceArchive {
  public:
    // Opens the archive at `path` (closing one held before); true when a reader was obtained.
    bool Open(const std::string& path);
    // The index of the first member called `name` ignoring ASCII case, with entry() describing
    // it; -1 (and entry().index -1) when there is none or it cannot be described.
    int32_t Find(std::string_view name);
    // entry() = member `index`; true on success.
    bool GetEntry(int32_t index);
    // Reads member `index` into `buffer` through ZipReader::UnzipToMemory. True only for Ok:
    // a call that delivered bytes answers false (More) and the next call completes the read.
    bool ReadToMemory(uint8_t* buffer, size_t length, int32_t index);
    // Writes member `index` to the file at `path` (see ZipReader::UnzipToFile); true on Ok.
    bool ExtractToFile(const std::string& path, int32_t index);
    // Closes the archive; false when none is open (or it would not close, and is kept).
    bool Close();

    bool IsOpen() const { return reader_ != nullptr; }
    // The path of the archive last opened, and how that open went (NoFile, Corrupt or Ok).
    const std::string& path() const { return path_; }
    ArchiveResult openResult() const { return openResult_; }
    const ArchiveEntry& entry() const { return entry_; }
    // The reader itself, for callers that want its result codes; null while closed.
    ZipReader* reader() { return reader_.get(); }

  private:
    std::unique_ptr<ZipReader> reader_;
    ArchiveEntry entry_;
    std::string path_;
    ArchiveResult openResult_ = ArchiveResult::NoFile;
};

}  // namespace bonko
