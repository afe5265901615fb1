// Replaced when buffers land (W2.04): until then a GIF saved to a buffer is
// encoded and its slot closed, but no buffer receives the bytes.
#include "runner/image/gif_writer.h"

int32_t GifWriter_AdoptAsBuffer(std::vector<uint8_t>&& bytes)
{
    bytes.clear();
    return -1;
}
