// Audio groups: group 0's sounds have their data in the game-data file and
// are always loaded; every other group's data lies in a group file that game
// code loads and unloads at run time. The manager owns the groups, their
// states, the loader thread that makes a group's library buffers, the group
// gain, and two queues the audio tick empties: the groups that finished
// loading and the group-file blocks that no group uses any more.
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "runner/audio/gain_ramp.h"

struct SoundData;

enum class AudioGroupState : uint32_t { Unloaded = 0, Loading = 1, Loaded = 2, Unloading = 3 };

struct AudioGroup {
    AudioGroupState state = AudioGroupState::Unloaded;
    int32_t id = 0;
    // Percent of the load done; the loader writes it.
    std::atomic<uint32_t> progress{0};
    bool loaderStarted = false;
    std::atomic<bool> loadDone{false};
    // The group file's block (new[]) while the group holds it.
    uint8_t* data = nullptr;
    char* name = nullptr;
    std::thread loader;
    std::vector<SoundData*> sounds;
    GainRamp gain;
};

// A new unloaded group with the next id (0, 1, 2, ... in creation order).
AudioGroup* AudioGroupManager_CreateGroup(const char* name);
AudioGroup* AudioGroupManager_Find(int32_t id);
int32_t AudioGroupManager_Count();
// "<undefined>" for a group that does not exist.
const char* AudioGroupManager_Name(int32_t id);
double AudioGroupManager_Progress(int32_t id);
// Group 0 always counts as loaded and never as unloaded.
bool AudioGroupManager_IsLoaded(int32_t id);
bool AudioGroupManager_IsUnloaded(int32_t id);
// True when Load would take a block for the group: it exists, is unloaded
// and has sounds.
bool AudioGroupManager_CanLoad(int32_t id);
// With inline loading (the pulled output's) the buffers are made before Load
// returns, so the group is loaded at the next tick whatever the machine.
void AudioGroupManager_SetInlineLoading(bool inlineLoading);
// Takes the block and starts the loader; false (the block not taken) when
// CanLoad is false.
bool AudioGroupManager_Load(int32_t id, uint8_t* data);
// Starts unloading a loaded group (its voices fade out); false for group 0
// and a group that is not loaded.
bool AudioGroupManager_Unload(int32_t id);
// Once a tick: gain ramps, finished loads, unloads whose voices are silent.
void AudioGroupManager_Update();
// The fronts of the two queues; false (or null) when empty.
bool AudioGroupManager_PopLoaded(int32_t* id);
uint8_t* AudioGroupManager_PopReleased();
// Destroys every group (their blocks freed) and starts the ids at 0 again.
void AudioGroupManager_Clear();

// A loading or loaded group makes the sound's buffer at once.
void AudioGroup_AddSound(AudioGroup* group, SoundData* sound);
void AudioGroup_SetGain(AudioGroup* group, float gain, int32_t milliseconds);
float AudioGroup_GetGain(const AudioGroup* group);
