// The library's start-up and shut-down, and buffers over WAV file images.
#include <cstring>

#include "runner/audio/lib/al_device.h"
#include "runner/audio/lib/al_records.h"

namespace {

bool s_initialised = false;
ALCcontext* s_context = nullptr;

// Puts a little-endian value together byte by byte, so the address needs no alignment: 44 AC 00 00
// in hex gives 44100. The top byte is made unsigned before the shift, which could otherwise reach
// the sign bit of an int.
uint32_t Read32(const uint8_t* at) { return at[0] | at[1] << 8 | at[2] << 16 | static_cast<uint32_t>(at[3]) << 24; }

uint16_t Read16(const uint8_t* at) { return static_cast<uint16_t>(at[0] | at[1] << 8); }

}  // namespace

// The arguments are only checked for being both null or both given. A second call without alutExit
// between returns false and leaves the running context alone.
bool alutInit(int* argc, char** argv)
{
    if (s_initialised || ((argc == nullptr) != (argv == nullptr))) return false;
    ALCdevice* device = alcOpenDevice();
    ALCcontext* context = alcCreateContext(device);
    if (context == nullptr || !alcMakeContextCurrent(context)) {
        alcDestroyContext(context);
        alcCloseDevice(device);
        return false;
    }
    s_context = context;
    s_initialised = true;
    return true;
}

void alutExit()
{
    if (!s_initialised) return;
    // The device thread stops before the records it reads go.
    alcCloseDevice(alcGetContextsDevice(s_context));
    // The device is closed by now, so the context lets go of its pointer before the records and
    // the context itself are freed.
    alcSetContextsDevice(s_context, nullptr);
    AL_FreeAll(s_context);
    alcDestroyContext(s_context);
    s_context = nullptr;
    s_initialised = false;
}

uint32_t alutCreateBufferFromFileImage(const void* image, int32_t length)
{
    if (image == nullptr || length < 12) return 0;
    const auto* bytes = static_cast<const uint8_t*>(image);
    const uint64_t size = static_cast<uint64_t>(length);
    if (std::memcmp(bytes, "RIFF", 4) != 0 || std::memcmp(bytes + 8, "WAVE", 4) != 0) return 0;
    bool haveFormat = false;
    uint16_t channels = 0;
    uint16_t bits = 0;
    uint32_t rate = 0;
    const uint8_t* samples = nullptr;
    uint32_t sampleBytes = 0;
    uint64_t at = 12;
    // Skips unknown chunks until the samples turn up; running out of data first returns 0.
    while (samples == nullptr) {
        if (at + 8 > size) return 0;
        const uint8_t* id = bytes + at;
        uint32_t chunkSize = Read32(bytes + at + 4);
        at += 8;
        // The position is 64-bit, so adding a chunk size near 4 GB cannot wrap round and pass the
        // test.
        if (at + chunkSize > size) return 0;
        if (std::memcmp(id, "fmt ", 4) == 0) {
            if (chunkSize < 16 || Read16(bytes + at) != 1) return 0;
            channels = Read16(bytes + at + 2);
            rate = Read32(bytes + at + 4);
            bits = Read16(bytes + at + 14);
            haveFormat = true;
        } else if (std::memcmp(id, "data", 4) == 0) {
            if (!haveFormat) return 0;
            samples = bytes + at;
            sampleBytes = chunkSize;
            break;
        }
        // RIFF chunks are padded to an even length: a 5-byte chunk takes 6.
        at += chunkSize + (chunkSize & 1);
    }
    if ((channels != 1 && channels != 2) || (bits != 8 && bits != 16)) return 0;
    if (sampleBytes > 0x7FFFFFFF || rate > 0x7FFFFFFF) return 0;
    uint32_t name = 0;
    alGenBuffers(1, &name);
    if (name == 0 || alGetError() != AL_NO_ERROR) return 0;
    // Relies on the four formats being numbered in a row: mono 8-bit adds 0, mono 16-bit 1, stereo
    // 8-bit 2 and stereo 16-bit 3.
    uint32_t format = AL_FORMAT_MONO8 + (channels - 1u) * 2u + (bits / 8u - 1u);
    alBufferData(name, format, samples, static_cast<int32_t>(sampleBytes), static_cast<int32_t>(rate));
    if (alGetError() != AL_NO_ERROR) {
        alDeleteBuffers(1, &name);
        return 0;
    }
    return name;
}
