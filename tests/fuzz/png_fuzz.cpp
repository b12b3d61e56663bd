// libFuzzer harness for DecodePng, the reader of the golden frames: every input is refused with a
// reason or read into exactly width x height x 3 bytes within the size bound.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tools/asset/png.h"

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace bonko::tool;
    PngImage image;
    std::string error;
    if (!DecodePng(data, size, image, error)) {
        Check(!error.empty() && image.rgb.empty());
        return 0;
    }
    Check(image.width >= 1 && image.width <= kMaxPngSide && image.height >= 1 && image.height <= kMaxPngSide);
    Check(image.rgb.size() == size_t(image.width) * size_t(image.height) * 3);
    return 0;
}
