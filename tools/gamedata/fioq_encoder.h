// Encodes RGBA pixels as the packer's "fioq" image, and its bzip2 form
// "2zoq", for texture pages written into game-data files and for tests.
#pragma once

#include <cstdint>
#include <vector>

namespace gamedata {

// width x height pixels, bytes R, G, B, A, rows from the top. Sides above
// 65535 cannot be written and give an empty result.
std::vector<uint8_t> EncodeFioq(const uint8_t* rgba, uint32_t width, uint32_t height);
// The "fioq" image compressed with bzip2 behind a "2zoq" header.
std::vector<uint8_t> EncodeFioqBzip2(const uint8_t* rgba, uint32_t width, uint32_t height);

}  // namespace gamedata
