// LoadBmpFromArchive: one BMP member read whole into memory and handed to the decoder.
#include "archive/load_bmp.h"

#include <memory>
#include <new>

#include "archive/resource_archive.h"
#include "graphics/bmp.h"

namespace bonko {

bool LoadBmpFromArchive(Surface& surface, ResourceArchive* archive, std::string_view name,
                        PixelFormat format) {
    if (!archive || name.empty()) return false;
    const int32_t index = archive->Find(name);
    if (index < 0 || !archive->GetEntry(index)) return false;
    const int32_t size = archive->entry().uncompressedSize;
    if (size <= 0) return false;
    std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[size_t(size)]);
    if (!buffer) return false;
    // The first read delivers the member (More); only the call after it knows whether the data
    // was whole and its CRC right.
    archive->ReadToMemory(buffer.get(), size_t(size), index);
    if (!archive->ReadToMemory(buffer.get(), size_t(size), index)) return false;
    return DecodeBmp(surface, buffer.get(), size_t(size), format);
}

}  // namespace bonko
