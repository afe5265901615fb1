// The bytes of a finished GIF handed to game code as a buffer: a grow buffer
// of 16 KiB to start with, written from its start, its position after the
// last byte.
#include <climits>
#include <cstddef>

#include "runner/buffers/buffer.h"
#include "runner/buffers/buffer_table.h"
#include "runner/image/gif_writer.h"

namespace {

constexpr int32_t kGifBufferStartSize = 16384;

}  // namespace

int32_t GifWriter_AdoptAsBuffer(std::vector<uint8_t>&& bytes)
{
    const std::vector<uint8_t> owned = std::move(bytes);
    if (owned.size() > static_cast<size_t>(INT_MAX)) return -1;
    const int32_t index = Buffer_Create(kGifBufferStartSize, BUFFER_GROW, 1);
    IBuffer* buffer = Buffer_Get(index);
    if (buffer == nullptr) return -1;
    const auto count = static_cast<int32_t>(owned.size());
    if (buffer->WriteBytes(owned.data(), 1, count) != count) {
        Buffer_Free(index);
        return -1;
    }
    return index;
}
