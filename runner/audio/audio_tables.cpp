/*
 * Holds the state the audio core shares: four sound tables, the sound names, the voice records,
 * the source pool and the channel count. A sound's id is its slot plus the base of its table, so
 * Audio_GetSound gets both back by division and remainder. Voices name their sound by id, while a
 * play queue points directly at its voice, which is why freeing the voices also clears those
 * pointers.
 */
#include "runner/audio/audio_tables.h"

#include <cstring>
#include <memory>

#include "runner/audio/audio_voice.h"
#include "runner/audio/sound_data.h"
#include "runner/audio/sound_table.h"
#include "runner/core/console.h"

namespace {

std::vector<SoundData*> s_tables[4];
// Beside the sound table: name i belongs to sound i. Owned here, so that an
// exit from anywhere (a runtime error ends the process through std::exit)
// leaves nothing behind. Each name keeps its place while the table grows.
std::vector<std::unique_ptr<char[]>> s_names;
std::vector<AudioVoice*> s_voices;
// The base itself is not handed out: the first id is 400001.
int32_t s_nextVoiceId = kAudioVoiceBase + 1;
std::vector<uint32_t> s_pool;
int32_t s_channelCount = 128;

// A record game code can still name: a destroyed stream waits only for its
// channels to let go.
bool Present(const SoundData* record) { return record != nullptr && record->destroyed == 0; }

}  // namespace

std::vector<SoundData*>& Audio_SoundTable(SoundTable table) { return s_tables[static_cast<int32_t>(table)]; }

// The table takes ownership of the record, which Audio_FreeSoundTables destroys. The id is slot
// plus base: slot 3 of the play queues gives 3 + 2 * 100000 = 200003.
int32_t Audio_AddSoundData(SoundTable table, SoundData* record, const char* name)
{
    std::vector<SoundData*>& records = Audio_SoundTable(table);
    size_t slot = 0;
    while (slot < records.size() && records[slot] != nullptr) ++slot;
    if (slot == records.size()) records.push_back(nullptr);
    records[slot] = record;
    if (table == SoundTable::Sound) {
        if (s_names.size() <= slot) s_names.resize(slot + 1);
        // A reused slot must not keep the name of the sound that was there before, even when the
        // new one has no name.
        s_names[slot].reset();
        if (name != nullptr) {
            // Counts the terminator, which the copy must bring along because the new storage is
            // left uninitialised.
            const size_t bytes = std::strlen(name) + 1;
            s_names[slot] = std::make_unique_for_overwrite<char[]>(bytes);
            std::memcpy(s_names[slot].get(), name, bytes);
        }
    }
    return static_cast<int32_t>(slot) + static_cast<int32_t>(table) * kAudioBufferSoundBase;
}

SoundData* Audio_GetSound(int32_t id)
{
    if (id < 0) return nullptr;
    // 300007 splits into table 3 and index 7. A quotient outside 1 to 3 reads the Sound table, so
    // 400005 looks up sound 5.
    const int32_t quotient = id / kAudioBufferSoundBase;
    const SoundTable table = quotient >= 1 && quotient <= 3 ? static_cast<SoundTable>(quotient) : SoundTable::Sound;
    const auto index = static_cast<size_t>(id % kAudioBufferSoundBase);
    const std::vector<SoundData*>& records = Audio_SoundTable(table);
    if (index >= records.size()) {
        g_DebugConsole->Output("invalid vector subscript\n");
        return nullptr;
    }
    SoundData* record = records[index];
    // A destroyed stream is hidden here although its record is still in the table.
    if (record == nullptr || (table == SoundTable::Stream && record->destroyed != 0)) return nullptr;
    return record;
}

bool Audio_IsQueueId(int32_t id) { return id >= kAudioQueueBase && id < kAudioStreamBase; }

bool Audio_IsStreamId(int32_t id) { return id >= kAudioStreamBase && id < kAudioVoiceBase; }

// Null for an index out of range or a sound without a name. The pointer stays owned by the table
// and is good until the slot gets another record or the tables are freed.
const char* Sound_GetName(int32_t index)
{
    if (index < 0 || static_cast<size_t>(index) >= s_names.size()) return nullptr;
    return s_names[static_cast<size_t>(index)].get();
}

int32_t Audio_CountSounds()
{
    int32_t count = 0;
    for (const std::vector<SoundData*>& records : s_tables)
        for (const SoundData* record : records) count += Present(record) ? 1 : 0;
    return count;
}

void Audio_ListSoundIds(std::vector<int32_t>* ids)
{
    ids->clear();
    for (int32_t table = 0; table < 4; ++table) {
        const std::vector<SoundData*>& records = s_tables[table];
        for (size_t i = 0; i < records.size(); ++i)
            if (Present(records[i])) ids->push_back(table * kAudioBufferSoundBase + static_cast<int32_t>(i));
    }
}

void Audio_FreeSoundTables()
{
    for (std::vector<SoundData*>& records : s_tables) {
        for (SoundData* record : records) SoundData_Destroy(record);
        records.clear();
    }
    s_names.clear();
}

std::vector<AudioVoice*>& Audio_Voices() { return s_voices; }

int32_t Audio_TakeVoiceId() { return s_nextVoiceId++; }

// A voice in a soft stop is still active but is no longer found by its id.
AudioVoice* Audio_FindVoice(int32_t voiceId)
{
    for (AudioVoice* voice : s_voices) {
        if (voice != nullptr && voice->active != 0 && voice->stopping == 0 && voice->id == voiceId) return voice;
    }
    return nullptr;
}

// When several voices match, the one in the lowest slot is returned.
AudioVoice* Audio_FindVoiceOfSound(int32_t soundId)
{
    for (AudioVoice* voice : s_voices) {
        if (voice != nullptr && voice->sound == soundId && voice->stopping == 0) return voice;
    }
    return nullptr;
}

// A voice in a soft stop is still active, so it keeps its group from counting as silent. Voices
// whose sound can no longer be looked up are passed over.
bool Audio_IsGroupSilent(int32_t group)
{
    for (AudioVoice* voice : s_voices) {
        if (voice == nullptr || voice->active == 0) continue;
        const SoundData* sound = Audio_GetSound(voice->sound);
        if (sound != nullptr && sound->group == group) return false;
    }
    return true;
}

void Audio_FreeVoices()
{
    // Play queues point at their voice: they get a new one with their next slice.
    for (SoundData* queue : s_tables[static_cast<int32_t>(SoundTable::PlayQueue)])
        if (queue != nullptr) queue->queueVoice = nullptr;
    for (AudioVoice* voice : s_voices) {
        if (voice == nullptr) continue;
        Voice_RemoveGainRamp(voice);
        delete voice;
    }
    s_voices.clear();
}

std::vector<uint32_t>& Audio_SourcePool() { return s_pool; }

int32_t Audio_ChannelCount() { return s_channelCount; }

void Audio_SetChannelCountValue(int32_t count) { s_channelCount = count; }

// The sounds go first, so Audio_FreeVoices then finds no queue records whose pointer it would have
// to clear. Voice ids start over as well, so an id kept from before a reset can come up again.
void Audio_ResetTables()
{
    Audio_FreeSoundTables();
    Audio_FreeVoices();
    GainRamps_Clear();
    s_pool.clear();
    s_nextVoiceId = kAudioVoiceBase + 1;
    s_channelCount = 128;
}
