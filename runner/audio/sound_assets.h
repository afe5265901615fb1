// Sound assets: the SOND, AUDO and AGRP chunks of the game data, the audio
// data of each sound made into library buffers, and lookups by name.
#pragma once

#include <cstdint>

struct ChunkView;
struct SoundData;

// What a SOND record says of one sound.
struct SoundRecordView {
    const char* fileName = nullptr;
    // The resolved file of a streamed sound (kind 100), null otherwise.
    const char* path = nullptr;
    int32_t kind = 0;
    float gain = 1.0f;
    int32_t group = 0;
    uint32_t audioIndex = 0;
};

// The chunk readers. Each is false with -noaudio. A count, offset or data
// length that does not fit the file refuses that record with a message on
// the debug console; the rest still loads.
bool Audio_LoadSOND(const ChunkView& chunk);
// The data of audio group 0.
bool Audio_LoadAUDO(const ChunkView& chunk);
bool Audio_LoadAGRP(const ChunkView& chunk);
// The entries of an AUDO list at listStart (count, then offsets counted from
// image) handed to the sounds of the group; the list and each entry must lie
// inside the image.
void Audio_AttachDataList(const uint8_t* image, uint32_t imageSize, uint32_t listStart, int32_t group);
// Whether the image holds the AUDO list at listStart: its count and every
// offset the count promises.
bool Audio_DataListFits(const uint8_t* image, uint32_t imageSize, uint32_t listStart);

// Creates and lists a sound; its id.
int32_t Audio_AddSound(const SoundRecordView& record);
// The first sound of the group with that audio index takes the data entry
// (its old buffer released); nothing when none matches.
void Audio_AttachData(int32_t group, uint32_t audioIndex, const uint8_t* entry);
// A group named by AGRP, in order, with the sounds already listed for it;
// -1 when the name cannot be kept.
int32_t Audio_RegisterGroup(const char* name);
// audio_group_load: reads "audiogroup%d.dat" beside the game and processes
// it at once. False for group 0, a group that does not exist or is not
// unloaded, and a file that cannot be read.
bool Audio_LoadGroup(int32_t group);
// Checks each read group file: a malformed one is freed with a message; a
// sound one gives its entries to the group's sounds and its block to the
// group manager, or is freed when the group does not take it.
void Audio_ProcessGroupLoads();
// Buffers for every sound of the group (group 0 at audio start-up).
void Audio_CreateGroupBuffers(int32_t group);
void SoundData_CreateBuffer(SoundData* sound);

// The highest index whose name is the text exactly, else -1.
int32_t Audio_FindSoundByName(const char* name);
// Seconds; -1 when unknown. A voice id stands for its sound.
float Audio_GetSoundLength(int32_t id);

// Forgets the groups and the group files not yet processed (audio reset and
// shut-down).
void Audio_ForgetGroups();
void Audio_ForgetGroupLoads();
