#include "runner/audio/ogg_decode.h"

#include <algorithm>
#include <cstring>

#include "runner/audio/audio.h"
#include "runner/audio/lib/al.h"
#include "runner/audio/sound_data.h"
#include "runner/core/console.h"

uint32_t Audio_DecompressOgg(SoundData* sound)
{
    if (sound->compressedData == nullptr || sound->compressedLength == 0) return 0;
    const char* name = sound->fileName != nullptr ? sound->fileName : "";
    g_DebugConsole->Output("Decoding ogg %s ...\n", name);
    OggMemorySource source{sound->compressedData, sound->compressedLength, 0};
    OggDecoder decoder;
    if (const int error = decoder.OpenMemory(&source); error != 0) {
        g_DebugConsole->Output("Error %d opening ogg stream for %s\n", error, name);
        return 0;
    }
    const int32_t channels = decoder.Channels();
    const int32_t rate = decoder.Rate();
    const int64_t frames = decoder.PcmTotal();
    const int64_t size = frames > 0 ? frames * (channels == 1 ? 2 : 4) : 0;
    // The library takes sizes as 32-bit values; a larger image is refused as
    // an allocation that cannot be made.
    auto* block =
        size > 0 && size <= INT32_MAX ? static_cast<char*>(AlignedAlloc(static_cast<size_t>(size), 16)) : nullptr;
    if (block == nullptr) {
        g_DebugConsole->Output("ERROR: failed to allocate buffer of %lld bytes for sound %s\n",
                               static_cast<long long>(size), name);
        return 0;
    }
    std::memset(block, 0, static_cast<size_t>(size));
    // The size counts at most two channels: a stream of more fills the
    // block with its first frames and is cut off there.
    int64_t done = 0;
    while (done < size) {
        const long read = decoder.Read(block + done, static_cast<int32_t>(std::min<int64_t>(size - done, 1 << 20)));
        if (read < 0) {
            g_DebugConsole->Output("ov_read error: %d\n", static_cast<int>(read));
            break;
        }
        if (read == 0) break;
        done += read;
    }
    if (done != size)
        g_DebugConsole->Output("Ogg unexpected decompressed size: %d (expected: %lld)\n", static_cast<int>(done),
                               static_cast<long long>(size));
    uint32_t buffer = 0;
    alGenBuffers(1, &buffer);
    alBufferData(buffer, channels > 1 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, block, static_cast<int32_t>(done), rate);
    if (Audio_CheckALError("DecompressOgg: alBufferData") != AL_NO_ERROR) {
        // Nothing decoded, or a format the library refuses: no buffer, and
        // the block is not left behind.
        alDeleteBuffers(1, &buffer);
        AlignedFree(block);
        buffer = 0;
    } else {
        alBufferOwnData(buffer);
    }
    return buffer;
}
