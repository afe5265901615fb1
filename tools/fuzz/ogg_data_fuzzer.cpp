// Feeds arbitrary bytes to the Ogg Vorbis decoder as a sound's image in
// memory: the first byte picks where to seek once the first samples are
// read, the rest is the image. An image that does not open must give the
// decoder's code; one that opens must read, seek and report its length
// without a crash, a hang or a read outside the image, and no read may give
// more bytes than were asked for.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "runner/audio/ogg/ogg_decoder.h"

namespace {

// Reads at most `limit` bytes of samples in pieces of an odd size.
void ReadSome(OggDecoder& decoder, long limit)
{
    char samples[4099];
    for (long total = 0; total < limit;) {
        const long read = decoder.Read(samples, static_cast<int32_t>(sizeof samples));
        if (read > static_cast<long>(sizeof samples)) __builtin_trap();
        if (read <= 0) return;
        total += read;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    if (size < 1 || size > 1u << 20) return 0;
    const uint8_t plan = bytes[0];
    // An exact-size copy, so that a read past the image is caught.
    const std::vector<uint8_t> image(bytes + 1, bytes + size);
    OggMemorySource source{image.data(), static_cast<uint32_t>(image.size()), 0};
    OggDecoder decoder;
    if (decoder.OpenMemory(&source) != 0) return 0;
    if (decoder.Channels() <= 0 || decoder.Rate() <= 0) __builtin_trap();
    ReadSome(decoder, 1 << 16);
    const int64_t frames = decoder.PcmTotal();
    const int64_t raw = decoder.RawTotal();
    switch (plan & 3) {
    case 0: decoder.PcmSeek(frames > 0 ? frames * (plan >> 2) / 64 : plan); break;
    case 1: decoder.TimeSeekMs(decoder.TimeTotalMs() * (plan >> 2) / 64); break;
    case 2: decoder.RawSeek(raw > 0 ? raw * (plan >> 2) / 64 : plan); break;
    default: decoder.PcmSeek(-static_cast<int64_t>(plan)); break;
    }
    decoder.PcmTell();
    ReadSome(decoder, 1 << 15);
    decoder.Close();
    return 0;
}
