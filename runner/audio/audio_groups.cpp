/*
 * Moves each group through its load and unload, one step at a time. A load hands the block to the
 * group and starts a loader that makes the sounds' buffers and raises loadDone; a later update
 * turns that flag into the loaded state. An unload stops the group's voices, and a later update
 * releases the buffers once the group is silent. The group list and the two queues have no lock,
 * so these calls must come from one thread; the loader reports back through the group's atomics.
 */
#include "runner/audio/audio_groups.h"

#include <cstdlib>
#include <cstring>
#include <deque>
#include <system_error>

#include "runner/audio/audio_tables.h"
#include "runner/audio/audio_voice.h"
#include "runner/audio/sound_assets.h"
#include "runner/audio/sound_data.h"
#include "runner/core/console.h"

namespace {

std::vector<AudioGroup*> s_groups;  // indexed by id
std::deque<int32_t> s_loaded;
std::deque<uint8_t*> s_released;

// In the order of AudioGroupState's values, since LogState uses the state's number as the index: 2
// gives "Loaded".
const char* const kStateNames[] = {"Unloaded", "Loading...", "Loaded", "Unloading..."};

void LogState(const AudioGroup* group)
{
    g_DebugConsole->Output("Audio group %d -> %s\n", group->id, kStateNames[static_cast<uint32_t>(group->state)]);
}

// A std::thread that is still joinable ends the program when it is destroyed or assigned over, so
// this runs before either. It blocks until the loader is done.
void JoinLoader(AudioGroup* group)
{
    if (group->loader.joinable()) group->loader.join();
}

// A repeat of the current state does nothing, so each load puts the id in s_loaded once.
void SetState(AudioGroup* group, AudioGroupState state)
{
    if (group->state == state) return;
    group->state = state;
    LogState(group);
    if (state == AudioGroupState::Loaded) {
        JoinLoader(group);
        s_loaded.push_back(group->id);
    }
}

// The loader's work: a buffer for every sound the group had when it started.
void MakeBuffers(AudioGroup* group, std::vector<SoundData*> sounds)
{
    for (size_t i = 0; i < sounds.size(); ++i) {
        SoundData_CreateBuffer(sounds[i]);
        // Whole percent, rounded down: after the first of 3 sounds 1 * 100 / 3 = 33, after the
        // last 100. An empty list never gets here, so nothing divides by 0.
        group->progress.store(static_cast<uint32_t>((i + 1) * 100 / sounds.size()));
    }
    // Stored last, so an update that sees true finds every buffer of the list handled.
    group->loadDone.store(true);
}

bool s_inlineLoading = false;

void StartLoader(AudioGroup* group)
{
    JoinLoader(group);
    // Still true from an earlier load; left so, the next update would call the group loaded before
    // its buffers are made.
    group->loadDone.store(false);
    if (s_inlineLoading) {
        MakeBuffers(group, group->sounds);
        group->loaderStarted = true;
        return;
    }
    try {
        // The thread gets its own copy of the list, so AudioGroup_AddSound can grow group->sounds
        // while it runs.
        group->loader = std::thread(MakeBuffers, group, group->sounds);
    } catch (const std::system_error&) {
        // No thread could be started: the same work runs here, and the next update finds loadDone
        // set as usual.
        MakeBuffers(group, group->sounds);
    }
    group->loaderStarted = true;
}

// Releases the sounds' buffers and hands the block to the released queue.
// The sounds forget their entries, which pointed into the block.
void ReleaseData(AudioGroup* group)
{
    for (SoundData* sound : group->sounds) {
        SoundData_ReleaseBuffer(sound);
        sound->data = nullptr;
        sound->compressedData = nullptr;
        sound->compressedLength = 0;
    }
    s_released.push_back(group->data);
    group->data = nullptr;
}

}  // namespace

AudioGroup* AudioGroupManager_CreateGroup(const char* name)
{
    auto* group = new AudioGroup;
    // Taken before the push, so the id equals the index in s_groups. Removing a single group would
    // break that for all later ones.
    group->id = static_cast<int32_t>(s_groups.size());
    group->name = strdup(name != nullptr ? name : "");
    s_groups.push_back(group);
    return group;
}

AudioGroup* AudioGroupManager_Find(int32_t id)
{
    if (id < 0 || static_cast<size_t>(id) >= s_groups.size()) return nullptr;
    return s_groups[static_cast<size_t>(id)];
}

int32_t AudioGroupManager_Count() { return static_cast<int32_t>(s_groups.size()); }

const char* AudioGroupManager_Name(int32_t id)
{
    const AudioGroup* group = AudioGroupManager_Find(id);
    return group != nullptr ? group->name : "<undefined>";
}

// May read 100 while the group is still loading, because the state changes only at the next
// update. An unloading group gives 0.
double AudioGroupManager_Progress(int32_t id)
{
    if (id == 0) return 100.0;
    const AudioGroup* group = AudioGroupManager_Find(id);
    if (group == nullptr) return 0.0;
    if (group->state == AudioGroupState::Loaded) return 100.0;
    if (group->state == AudioGroupState::Loading) return group->progress.load();
    return 0.0;
}

bool AudioGroupManager_IsLoaded(int32_t id)
{
    if (id == 0) return true;
    const AudioGroup* group = AudioGroupManager_Find(id);
    return group != nullptr && group->state == AudioGroupState::Loaded;
}

bool AudioGroupManager_IsUnloaded(int32_t id)
{
    if (id == 0) return false;
    const AudioGroup* group = AudioGroupManager_Find(id);
    return group != nullptr && group->state == AudioGroupState::Unloaded;
}

void AudioGroupManager_SetInlineLoading(bool inlineLoading) { s_inlineLoading = inlineLoading; }

bool AudioGroupManager_CanLoad(int32_t id)
{
    const AudioGroup* group = AudioGroupManager_Find(id);
    return group != nullptr && !group->sounds.empty() && group->state == AudioGroupState::Unloaded;
}

bool AudioGroupManager_Load(int32_t id, uint8_t* data)
{
    if (!AudioGroupManager_CanLoad(id)) return false;
    AudioGroup* group = AudioGroupManager_Find(id);
    group->state = AudioGroupState::Loading;
    LogState(group);
    group->data = data;
    group->progress.store(0);
    StartLoader(group);
    return true;
}

// The buffers and the block stay in place here, as stopped voices may still be fading out.
bool AudioGroupManager_Unload(int32_t id)
{
    AudioGroup* group = id != 0 ? AudioGroupManager_Find(id) : nullptr;
    if (group == nullptr || group->state != AudioGroupState::Loaded) return false;
    group->state = AudioGroupState::Unloading;
    LogState(group);
    for (AudioVoice* voice : Audio_Voices()) {
        if (voice == nullptr || voice->active == 0) continue;
        const SoundData* sound = Audio_GetSound(voice->sound);
        if (sound != nullptr && sound->group == id) Audio_StopVoice(voice, false);
    }
    return true;
}

void AudioGroupManager_Update()
{
    for (AudioGroup* group : s_groups) {
        GainRamp_Update(group->gain);
        if (group->state == AudioGroupState::Loading && group->loadDone.load()) {
            SetState(group, AudioGroupState::Loaded);
        } else if (group->state == AudioGroupState::Unloading && Audio_IsGroupSilent(group->id)) {
            ReleaseData(group);
            SetState(group, AudioGroupState::Unloaded);
        }
    }
}

bool AudioGroupManager_PopLoaded(int32_t* id)
{
    if (s_loaded.empty()) return false;
    *id = s_loaded.front();
    s_loaded.pop_front();
    return true;
}

// A popped block leaves the queue, so Clear no longer frees it; the caller must, with delete[].
uint8_t* AudioGroupManager_PopReleased()
{
    if (s_released.empty()) return nullptr;
    uint8_t* data = s_released.front();
    s_released.pop_front();
    return data;
}

void AudioGroupManager_Clear()
{
    for (AudioGroup* group : s_groups) {
        // Must come first: the loader still uses the group and its sounds.
        JoinLoader(group);
        // Writes to the sounds, so they must still exist. The block lands in s_released and is
        // freed by the loop below.
        if (group->data != nullptr) ReleaseData(group);
        GainRamps_Forget(group->gain);
        std::free(group->name);
        delete group;
    }
    s_groups.clear();
    s_loaded.clear();
    for (uint8_t* data : s_released) delete[] data;
    s_released.clear();
}

void AudioGroup_AddSound(AudioGroup* group, SoundData* sound)
{
    // The loader works on the list copied at its start and would miss this sound.
    if (group->state == AudioGroupState::Loading || group->state == AudioGroupState::Loaded)
        SoundData_CreateBuffer(sound);
    group->sounds.push_back(sound);
}

void AudioGroup_SetGain(AudioGroup* group, float gain, int32_t milliseconds)
{
    // A gain of -0.5 becomes 0, and so does NaN, for which the comparison is false.
    GainRamp_Set(group->gain, gain > 0.0f ? gain : 0.0f, milliseconds > 0 ? milliseconds : 0);
}

float AudioGroup_GetGain(const AudioGroup* group) { return group->gain.value; }
