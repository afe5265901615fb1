#include "runner/audio/ogg_decode.h"

#include <algorithm>
#include <bit>
#include <cstring>

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include "runner/audio/audio.h"
#include "runner/audio/lib/al.h"
#include "runner/audio/sound_data.h"
#include "runner/core/console.h"

size_t OggMemory_Read(void* buffer, size_t size, size_t count, void* source)
{
    auto* memory = static_cast<OggMemorySource*>(source);
    const size_t left = memory->length - std::min(memory->cursor, memory->length);
    const size_t bytes = std::min(size * count, left);
    std::memcpy(buffer, memory->data + memory->cursor, bytes);
    memory->cursor += static_cast<uint32_t>(bytes);
    return bytes;
}

int OggMemory_Seek(void* source, int64_t offset, int whence)
{
    auto* memory = static_cast<OggMemorySource*>(source);
    int64_t cursor = 0;
    switch (whence) {
    case 0: cursor = offset; break;
    case 1: cursor = static_cast<int64_t>(memory->cursor) + offset; break;
    case 2: cursor = static_cast<int64_t>(memory->length) + offset; break;
    default: return -1;
    }
    if (cursor < 0 || cursor > static_cast<int64_t>(memory->length)) {
        memory->cursor = memory->length;
        return -1;
    }
    memory->cursor = static_cast<uint32_t>(cursor);
    return 0;
}

long OggMemory_Tell(void* source) { return static_cast<long>(static_cast<OggMemorySource*>(source)->cursor); }

int OggMemory_Close(void*) { return 0; }

int OggMemory_Open(OggVorbis_File* file, OggMemorySource* source)
{
    source->cursor = 0;
    const ov_callbacks callbacks = {OggMemory_Read, OggMemory_Seek, OggMemory_Close, OggMemory_Tell};
    return ov_open_callbacks(source, file, nullptr, 0, callbacks);
}

uint32_t Audio_DecompressOgg(SoundData* sound)
{
    if (sound->compressedData == nullptr || sound->compressedLength == 0) return 0;
    const char* name = sound->fileName != nullptr ? sound->fileName : "";
    g_DebugConsole->Output("Decoding ogg %s ...\n", name);
    OggMemorySource source{sound->compressedData, sound->compressedLength, 0};
    OggVorbis_File file;
    if (const int error = OggMemory_Open(&file, &source); error != 0) {
        g_DebugConsole->Output("Error %d opening ogg stream for %s\n", error, name);
        return 0;
    }
    const vorbis_info* info = ov_info(&file, -1);
    const int32_t channels = info != nullptr ? info->channels : 0;
    const int32_t rate = info != nullptr ? static_cast<int32_t>(info->rate) : 0;
    const int64_t frames = ov_pcm_total(&file, -1);
    const int64_t size = frames > 0 ? frames * (channels == 1 ? 2 : 4) : 0;
    // The library takes sizes as 32-bit values; a larger image is refused as
    // an allocation that cannot be made.
    auto* block =
        size > 0 && size <= INT32_MAX ? static_cast<char*>(AlignedAlloc(static_cast<size_t>(size), 16)) : nullptr;
    if (block == nullptr) {
        g_DebugConsole->Output("ERROR: failed to allocate buffer of %lld bytes for sound %s\n",
                               static_cast<long long>(size), name);
        ov_clear(&file);
        return 0;
    }
    std::memset(block, 0, static_cast<size_t>(size));
    // The size counts at most two channels: a stream of more fills the
    // block with its first frames and is cut off there.
    int64_t done = 0;
    const int bigEndian = std::endian::native == std::endian::big ? 1 : 0;
    while (done < size) {
        int section = 0;
        const long read = ov_read(&file, block + done, static_cast<int>(std::min<int64_t>(size - done, 1 << 20)),
                                  bigEndian, 2, 1, &section);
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
    ov_clear(&file);
    return buffer;
}
