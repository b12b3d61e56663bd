// Tremor's decoding loop alone, without the clip around it (a separate file: Tremor's header and
// libvorbisfile's declare the same names).
#pragma once

#include <cstddef>
#include <string>

namespace bonko::bench {

// Decodes the whole file into a scratch buffer and answers the bytes of PCM; 0 on failure.
size_t DecodeWithBareTremor(const std::string& path);

}  // namespace bonko::bench
