// Feeds arbitrary bytes to the Ogg Vorbis decoder, then plays them as a
// game plays a stream. The first byte picks where to seek once the first
// samples are read, the rest is the image. An image that does not open must
// give the decoder's code; one that opens must read, seek and report its
// length without a crash, a hang or a read outside the image, and no read
// may give more bytes than were asked for.
//
// Then an image that opens is a file in the save area, made a stream as
// audio_create_stream makes it, played with a pitch and mixed for a while on
// the pulled output (no device, no threads, the clock fixed), and the stream
// destroyed: the decoder the mix opens on the file goes as far as the mix
// pulls it. Never a crash, a hang or a leak.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "runner/audio/audio.h"
#include "runner/audio/audio_play.h"
#include "runner/audio/audio_tables.h"
#include "runner/audio/ogg/ogg_decoder.h"
#include "runner/audio/ogg_audio.h"
#include "runner/audio/sound_assets.h"
#include "runner/collections/async_queue.h"
#include "runner/collections/ds_registry.h"
#include "runner/core/console.h"
#include "runner/core/error/error_settings.h"
#include "tools/fuzz/save_area_scratch.h"

namespace {

DummyConsole s_quiet;

int64_t FixedNow() { return 5'000'000'000; }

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

// True when the image opened.
bool DecodeInMemory(uint8_t plan, const std::vector<uint8_t>& image)
{
    OggMemorySource source{image.data(), static_cast<uint32_t>(image.size()), 0};
    OggDecoder decoder;
    if (decoder.OpenMemory(&source) != 0) return false;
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
    return true;
}

void PlayAsStream(const fuzz_support::SaveAreaScratch& scratch, uint8_t plan, const std::vector<uint8_t>& image)
{
    if (!fuzz_support::SaveAreaScratch::Put(scratch.SaveArea() / "stream.ogg", image.data(), image.size()))
        __builtin_trap();
    Audio_SetPulledOutput(FixedNow);
    Audio_Startup();
    const int32_t stream = Audio_CreateStream("stream.ogg");
    if (stream >= 0) {
        Audio_GetSoundLength(stream);
        SoundPlayParams params;
        params.sound = stream;
        params.pitch = 0.5 + (plan & 7) * 0.25;
        params.loop = (plan & 8) != 0;
        Audio_PlaySound(params);
        static int16_t block[2 * 1024];
        for (int pull = 0; pull < 4; ++pull) {
            Audio_PullOutput(block, 1024);
            Audio_Update();
        }
        Audio_DestroyStream(stream);
        for (int tick = 0; tick < 2; ++tick) Audio_Update();
    }
    Audio_Shutdown();
    Audio_ResetTables();
    AsyncEvent_DropPosted();
    DS_FreeAll();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    static fuzz_support::SaveAreaScratch* scratch = [] {
        ErrorSettings_SetHeadless(true);
        g_DebugConsole = &s_quiet;
        g_OutputConsole = &s_quiet;
        g_ErrorConsole = &s_quiet;
        static fuzz_support::SaveAreaScratch made("corvellan-fuzz-ogg");
        return &made;
    }();
    if (size < 1 || size > 1u << 20) return 0;
    const uint8_t plan = bytes[0];
    // An exact-size copy, so that a read past the image is caught.
    const std::vector<uint8_t> image(bytes + 1, bytes + size);
    // The stream opens the same decoder on the file: an image that does not
    // open in memory is not played.
    if (DecodeInMemory(plan, image)) PlayAsStream(*scratch, plan, image);
    return 0;
}
