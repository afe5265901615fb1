// Feeds arbitrary bytes to the JPEG decoder. A run must end in pixels or a
// clean failure, and a texture made of the same bytes must go onto the
// device: never a crash, a hang or an access outside the data
// (tools/fuzz/image_fuzz_support.h).
#include <cstddef>
#include <cstdint>

#include "image_fuzz_support.h"
#include "tools/fuzz/image_claims.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    ImageFuzz_Quiet();
    const auto length = static_cast<uint32_t>(size);
    int32_t width = 0;
    int32_t height = 0;
    // The decoder reads any data its library opens, whatever its first bytes.
    if (ImageFuzz_IsVast(Image_GetJPEGSize(bytes, length, &width, &height), width, height)) return 0;
    uint8_t* pixels = ReadJPEG(bytes, length, &width, &height, false);
    ImageFuzz_Check(pixels, width, height);
    Image_FreeJPEG(pixels);
    ImageFuzz_Texture(bytes, size);
    return 0;
}
