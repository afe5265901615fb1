// Feeds arbitrary bytes to the sound chunk readers as a game-data file: the
// file's chunks are walked as the loader walks them, and its SOND, AGRP and
// AUDO chunks read in the loader's order. Records the file cannot hold must
// be refused, and every entry a sound takes must lie inside the file with
// its whole length. Then the sounds go on as a game's do: each one's length
// is asked, each is played with a pitch, and the mix is pulled for a while
// on the pulled output (no device, no threads, the clock fixed). Never a
// crash, a read outside the file or a leak.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "runner/audio/audio.h"
#include "runner/audio/audio_groups.h"
#include "runner/audio/audio_play.h"
#include "runner/audio/audio_tables.h"
#include "runner/audio/sound_assets.h"
#include "runner/audio/sound_data.h"
#include "runner/collections/async_queue.h"
#include "runner/collections/ds_registry.h"
#include "runner/core/console.h"
#include "runner/core/error/error_settings.h"
#include "runner/gamedata/chunk_view.h"
#include "runner/gamedata/game_data.h"

namespace {

DummyConsole s_quiet;

int64_t FixedNow() { return 5'000'000'000; }

struct SoundChunks {
    ChunkView sond, agrp, audo;
    bool hasSond = false, hasAgrp = false, hasAudo = false;
};

bool Keep(const ChunkView& chunk, void* context)
{
    auto* chunks = static_cast<SoundChunks*>(context);
    if (chunk.tag == ChunkTag("SOND")) chunks->sond = chunk, chunks->hasSond = true;
    if (chunk.tag == ChunkTag("AGRP")) chunks->agrp = chunk, chunks->hasAgrp = true;
    if (chunk.tag == ChunkTag("AUDO")) chunks->audo = chunk, chunks->hasAudo = true;
    return true;
}

void PlayEverySound()
{
    const auto count = static_cast<int32_t>(Audio_SoundTable(SoundTable::Sound).size());
    for (int32_t id = 0; id < count && id < 64; ++id) {
        Audio_GetSoundLength(id);
        SoundPlayParams params;
        params.sound = id;
        params.pitch = 1.5;
        Audio_PlaySound(params);
    }
    static int16_t block[2 * 1024];
    for (int pull = 0; pull < 4; ++pull) {
        Audio_PullOutput(block, 1024);
        Audio_Update();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    static const bool setUp = [] {
        ErrorSettings_SetHeadless(true);
        g_DebugConsole = &s_quiet;
        g_OutputConsole = &s_quiet;
        g_ErrorConsole = &s_quiet;
        return true;
    }();
    (void)setUp;
    if (size < 8 || size > 1u << 20) return 0;
    // An exact-size copy, so that a read past the file is caught.
    const std::vector<uint8_t> image(bytes, bytes + size);
    SoundChunks chunks;
    GameData_WalkChunks(image.data(), static_cast<uint32_t>(image.size()), Keep, &chunks);
    Audio_SetPulledOutput(FixedNow);
    Audio_Startup();
    if (chunks.hasSond) Audio_LoadSOND(chunks.sond);
    if (chunks.hasAgrp) Audio_LoadAGRP(chunks.agrp);
    if (chunks.hasAudo) Audio_LoadAUDO(chunks.audo);
    // Every attached entry lies inside the image with its whole length.
    for (const SoundData* sound : Audio_SoundTable(SoundTable::Sound)) {
        if (sound == nullptr || sound->data == nullptr) continue;
        uint32_t length = 0;
        std::memcpy(&length, sound->data, 4);
        if (sound->data < image.data() || sound->data + 4 > image.data() + size ||
            length > static_cast<size_t>(image.data() + size - (sound->data + 4)))
            __builtin_trap();
    }
    PlayEverySound();
    Audio_Shutdown();
    Audio_ResetTables();
    Audio_ForgetGroups();
    AsyncEvent_DropPosted();
    DS_FreeAll();
    return 0;
}
