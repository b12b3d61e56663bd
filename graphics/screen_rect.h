// The rectangle a drawn element covered; right and bottom are exclusive.
#pragma once

#include <cstdint>

namespace bonko {

struct ScreenRect {
    int16_t left = 0;
    int16_t top = 0;
    int16_t right = 0;
    int16_t bottom = 0;

    friend bool operator==(const ScreenRect&, const ScreenRect&) = default;
};

}  // namespace bonko
