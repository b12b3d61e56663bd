// The fast operation tables by vector width, for the tests that hold them against the plain walk
// of plain_ops.h. Internal to the graphics layer; everything else gets its table from
// OpsForFormat, which picks the width this processor runs best.
#pragma once

#include "graphics/surface.h"

namespace bonko::fast {

// Narrow: 16-byte vectors (SSE2 on x86-64, NEON on arm64, split up elsewhere).
// Wide: 32-byte vectors, on x86 processors with AVX2 only.
enum class VectorWidth { Narrow, Wide };

bool HasWideVectors();

// The table of a format for a width; null for values that are not formats, and for Wide where
// the processor lacks it.
const SurfaceOps* OpsForFormat(PixelFormat format, VectorWidth width);

}  // namespace bonko::fast
