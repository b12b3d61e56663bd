// Rasterises SVG text with librsvg into a premultiplied RGBA buffer of a fixed size.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tools/artconv/image.h"

namespace bonko::art {

// Replaces every "{{name}}" of `text` by its value; false (with the name in `missing`) when a
// placeholder is left that no value names.
bool Substitute(std::string& text, const std::vector<std::pair<std::string, std::string>>& values,
                std::string& missing);

// Renders the whole document into width x height pixels on a transparent background. `basePath`
// is the file the text came from: pictures it refers to (<image href="other.svg">) are found beside
// it. `stylesheet` (may be empty) is applied over the document's own styles, which is how one
// source gives several variants (".hit{display:inline}"). False with a message in `error` when
// librsvg refuses the document.
bool RenderSvg(std::string_view svg, const std::string& basePath, const std::string& stylesheet, int width,
               int height, RgbaRaster& out, std::string& error);

}  // namespace bonko::art
