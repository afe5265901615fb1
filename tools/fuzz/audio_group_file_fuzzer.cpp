// Feeds arbitrary bytes to the audio-group file reader as "audiogroup1.dat"
// beside the game. The game has group 1 ("music") with four sounds, audio
// entries 0 to 3: a plain one (a WAV image made into a buffer), a compressed
// one (Ogg, played as a stream), one decompressed on load (Ogg decoded into a
// buffer) and a streamed one; entry 4 names no sound. The group is loaded as
// game code loads it, each sound's length asked, every sound played and the
// mix pulled for a while, then the group unloaded. A file that is malformed
// must be refused with a message and a bad entry skipped; every entry a
// sound takes must lie inside the file. Never a crash, a hang or a leak.
//
// The audio runs on the pulled output (no device, no threads, the clock
// fixed), so that an input does the same each time it runs.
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
#include "tools/fuzz/save_area_scratch.h"

namespace {

DummyConsole s_quiet;

int64_t FixedNow() { return 5'000'000'000; }

// The game's sounds: the kind picks plain (0), streamed (1), compressed
// (102) or decompressed on load (103).
void AddSounds()
{
    Audio_RegisterGroup("audiogroup_default");
    Audio_RegisterGroup("music");
    const struct {
        const char* name;
        int32_t kind;
        uint32_t entry;
    } sounds[] = {{"plain.wav", 0, 0}, {"packed.ogg", 102, 1}, {"unpacked.ogg", 103, 2}, {"streamed.ogg", 1, 3}};
    for (const auto& sound : sounds) {
        SoundRecordView record;
        record.fileName = sound.name;
        record.kind = sound.kind;
        record.group = 1;
        record.audioIndex = sound.entry;
        Audio_AddSound(record);
    }
}

// A sound's entry, when it has one, lies inside the file's block.
void CheckEntries(const uint8_t* block, size_t size)
{
    for (const SoundData* sound : Audio_SoundTable(SoundTable::Sound)) {
        if (sound == nullptr || sound->data == nullptr) continue;
        uint32_t length = 0;
        std::memcpy(&length, sound->data, 4);
        if (block == nullptr || sound->data < block || sound->data + 4 > block + size ||
            length > static_cast<size_t>(block + size - (sound->data + 4)))
            __builtin_trap();
    }
}

void PlayEverySound()
{
    const auto count = static_cast<int32_t>(Audio_SoundTable(SoundTable::Sound).size());
    for (int32_t id = 0; id < count; ++id) {
        Audio_GetSoundLength(id);
        SoundPlayParams params;
        params.sound = id;
        params.pitch = 1.5;
        Audio_PlaySound(params);
    }
    static int16_t block[2 * 1024];
    for (int pull = 0; pull < 8; ++pull) {
        Audio_PullOutput(block, 1024);
        Audio_Update();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    static fuzz_support::SaveAreaScratch* scratch = [] {
        ErrorSettings_SetHeadless(true);
        g_DebugConsole = &s_quiet;
        g_OutputConsole = &s_quiet;
        static fuzz_support::SaveAreaScratch made("corvellan-fuzz-audio-group");
        return &made;
    }();
    if (size > 1u << 20) return 0;
    if (!fuzz_support::SaveAreaScratch::Put(scratch->GameFolder() / "audiogroup1.dat", bytes, size)) __builtin_trap();

    Audio_SetPulledOutput(FixedNow);
    Audio_Startup();
    AddSounds();
    if (Audio_LoadGroup(1)) {
        for (int tick = 0; tick < 4 && !AudioGroupManager_IsLoaded(1); ++tick) Audio_Update();
        const AudioGroup* group = AudioGroupManager_Find(1);
        CheckEntries(group != nullptr ? group->data : nullptr, size);
        PlayEverySound();
        AudioGroupManager_Unload(1);
        for (int tick = 0; tick < 4; ++tick) Audio_Update();
    }
    Audio_Shutdown();
    Audio_ResetTables();
    Audio_ForgetGroups();
    // The events the ticks posted (group loaded, voices ended) and their
    // maps, which a game's frame would have handed out and freed.
    AsyncEvent_DropPosted();
    DS_FreeAll();
    return 0;
}
