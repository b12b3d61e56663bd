// Loading a BMP member of the Art.dat archive into a surface.
#pragma once

#include <string_view>

#include "graphics/pixel_format.h"

namespace bonko {

class ResourceArchive;
struct Surface;

// Reads the member `name` of `archive` and decodes it into `surface` in `format`. False for a
// missing archive or name, a member that is empty, refused or damaged (its read must end Ok), or
// an image the decoder refuses.
bool LoadBmpFromArchive(Surface& surface, ResourceArchive* archive, std::string_view name,
                        PixelFormat format);

}  // namespace bonko
