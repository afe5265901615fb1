/*
 * Turns the sound chunks of a game file into sound records, audio groups and library buffers.
 * Audio_LoadSOND creates the records, and the AUDO list then gives each record a pointer to its
 * data, matched by group and audio index, so the records must exist first.
 * Audio_CreateGroupBuffers comes last and makes a buffer or notes the compressed image. The
 * records point into the file image without copying it, so the image must stay in memory while
 * they use it. Groups and sounds may be registered in either order.
 */
#include "runner/audio/sound_assets.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "runner/audio/audio_groups.h"
#include "runner/audio/audio_tables.h"
#include "runner/audio/lib/al.h"
#include "runner/audio/ogg_audio.h"
#include "runner/audio/ogg_decode.h"
#include "runner/audio/sound_data.h"
#include "runner/audio/sound_table.h"
#include "runner/core/command_line.h"
#include "runner/core/console.h"
#include "runner/gamedata/chunk_view.h"
#include "runner/storage/save_path.h"

namespace {

// The SOND words read reach to +32: a record needs 36 bytes.
constexpr uint32_t kSoundRecordBytes = 36;

// Copies the bytes because a file offset need not be aligned for a 32-bit read. The caller must
// have checked that four bytes are there.
uint32_t Word(const uint8_t* at)
{
    uint32_t value = 0;
    std::memcpy(&value, at, 4);
    return value;
}

// The count of an offset list of listLength bytes, or -1 when the count
// promises more offsets than the list holds.
int64_t ListCount(const uint8_t* list, uint32_t listLength)
{
    if (listLength < 4) return -1;
    const uint32_t count = Word(list);
    // Dividing the space avoids the overflow that multiplying a huge count by 4 could cause. A
    // list of 20 bytes has room for (20 - 4) / 4 = 4 offsets, so a count of 5 is refused.
    if (count > (listLength - 4) / 4) return -1;
    return count;
}

// Kinds 1 to 100 are streamed, 102 stays compressed in memory and 103 is decoded when its buffer
// is made. Other kinds set no flag, and SoundData_CreateBuffer then loads them as a plain file
// image.
void SetFlags(SoundData* sound, int32_t kind)
{
    if (kind >= 1 && kind <= 100) {
        sound->streamed = 1;
        sound->compressed = 1;
    } else if (kind == 102) {
        sound->compressed = 1;
    } else if (kind == 103) {
        sound->decompressOnLoad = 1;
    }
}

// Cuts at the last dot only, so "a.b.ogg" becomes "a.b"; a name without a dot is kept whole. The
// caller frees the result.
char* NameOf(const char* fileName)
{
    const char* dot = std::strrchr(fileName, '.');
    const size_t length = dot != nullptr ? static_cast<size_t>(dot - fileName) : std::strlen(fileName);
    return strndup(fileName, length);
}

}  // namespace

// False means only that audio is switched off. A malformed list or record is reported and skipped,
// and the load still counts as done.
bool Audio_LoadSOND(const ChunkView& chunk)
{
    if (g_RunnerOptions.audioDisabled) return false;
    const int64_t count = ListCount(chunk.Data(), chunk.length);
    if (count < 0) {
        g_DebugConsole->Output("SOND: the sound count does not fit the chunk\n");
        return true;
    }
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t offset = Word(chunk.Data() + 4 + 4 * i);
        if (offset == 0) continue;
        // Testing the offset first keeps the subtraction from wrapping. In a file of 1000 bytes,
        // offset 970 leaves 30 bytes, less than the 36 needed.
        if (offset > chunk.fileSize || chunk.fileSize - offset < kSoundRecordBytes) {
            g_DebugConsole->Output("SOND: sound record %u lies outside the file\n", i);
            continue;
        }
        const uint8_t* record = chunk.file + offset;
        SoundRecordView view;
        view.fileName = chunk.Text(Word(record + 12));
        if (view.fileName == nullptr) {
            g_DebugConsole->Output("SOND: sound record %u has no readable file name\n", i);
            continue;
        }
        view.kind = static_cast<int32_t>(Word(record + 4));
        std::memcpy(&view.gain, record + 20, 4);
        view.group = static_cast<int32_t>(Word(record + 28));
        view.audioIndex = Word(record + 32);
        char path[1024] = "";
        // Only kind 100 gets a path here. The view merely borrows this local buffer, which is
        // enough because Audio_AddSound makes its own copy.
        if (view.kind == 100 && LoadSave_ResolveBundlePath(path, sizeof path, view.fileName) && path[0] != '\0')
            view.path = path;
        Audio_AddSound(view);
    }
    return true;
}

// Makes the same checks on the list as Audio_AttachDataList but attaches and prints nothing, so a
// caller can test an image first. The single entries are not checked.
bool Audio_DataListFits(const uint8_t* image, uint32_t imageSize, uint32_t listStart)
{
    return listStart <= imageSize && ListCount(image + listStart, imageSize - listStart) >= 0;
}

void Audio_AttachDataList(const uint8_t* image, uint32_t imageSize, uint32_t listStart, int32_t group)
{
    // The list is bounded by the file alone: a chunk length word that says
    // less cuts nothing off.
    if (listStart > imageSize) return;
    const int64_t count = ListCount(image + listStart, imageSize - listStart);
    if (count < 0) {
        g_DebugConsole->Output("AUDO: the entry count does not fit the file\n");
        return;
    }
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t offset = Word(image + listStart + 4 + 4 * i);
        const uint8_t* entry = nullptr;
        // A zero offset is passed on as a null entry, which clears the data of the matching sound.
        // An entry outside the file is skipped instead and leaves its sound unchanged.
        if (offset != 0) {
            // The order matters: the length word may be read only once four bytes are known to be
            // there. At offset 100 of a 200-byte image, the length may be at most 96.
            if (offset > imageSize || imageSize - offset < 4 || Word(image + offset) > imageSize - offset - 4) {
                g_DebugConsole->Output("AUDO: audio entry %u lies outside the file\n", i);
                continue;
            }
            entry = image + offset;
        }
        Audio_AttachData(group, i, entry);
    }
}

bool Audio_LoadAUDO(const ChunkView& chunk)
{
    if (g_RunnerOptions.audioDisabled) return false;
    // The data in the main file belongs to group 0.
    Audio_AttachDataList(chunk.file, chunk.fileSize, chunk.start, 0);
    return true;
}

bool Audio_LoadAGRP(const ChunkView& chunk)
{
    if (g_RunnerOptions.audioDisabled) return false;
    const int64_t count = ListCount(chunk.Data(), chunk.length);
    if (count < 0) {
        g_DebugConsole->Output("AGRP: the group count does not fit the chunk\n");
        return true;
    }
    for (uint32_t i = 0; i < count; ++i) {
        // A record that cannot be read still takes its index, unnamed, so that
        // the groups after it keep theirs.
        const uint32_t offset = Word(chunk.Data() + 4 + 4 * i);
        uint32_t nameOffset = 0;
        const char* name = offset != 0 && chunk.FileWord(offset, &nameOffset) ? chunk.Text(nameOffset) : nullptr;
        // Runs for unreadable records too, with an empty name.
        Audio_RegisterGroup(name != nullptr ? name : "");
    }
    return true;
}

// The record's strings are copied, so the view may go away afterwards. The data pointer is not set
// here; Audio_AttachData supplies it.
int32_t Audio_AddSound(const SoundRecordView& record)
{
    auto* sound = new SoundData;
    const char* fileName = record.fileName != nullptr ? record.fileName : "";
    sound->fileName = strdup(fileName);
    if (record.path != nullptr) sound->path = strdup(record.path);
    GainRamp_Set(sound->gain, record.gain, 0);
    sound->buffer = 0;
    // Marks the length as not measured yet; Audio_GetSoundLength trusts only a positive value.
    sound->length = -1.0f;
    sound->group = record.group;
    sound->audioIndex = record.audioIndex;
    SetFlags(sound, record.kind);
    char* name = NameOf(fileName);
    const int32_t id = Audio_AddSoundData(SoundTable::Sound, sound, name);
    std::free(name);
    // The group may not be registered yet, in which case Audio_RegisterGroup picks the sound up
    // later.
    if (AudioGroup* group = AudioGroupManager_Find(record.group)) AudioGroup_AddSound(group, sound);
    return id;
}

// Stops at the first sound with this group and index, so a second one with the same pair would get
// no data. No match is silently accepted.
void Audio_AttachData(int32_t group, uint32_t audioIndex, const uint8_t* entry)
{
    for (SoundData* sound : Audio_SoundTable(SoundTable::Sound)) {
        if (sound == nullptr || sound->group != group || sound->audioIndex != audioIndex) continue;
        // The old buffer came from the old data, so it is dropped before the pointer changes.
        SoundData_ReleaseBuffer(sound);
        sound->data = entry;
        return;
    }
}

int32_t Audio_RegisterGroup(const char* name)
{
    AudioGroup* group = AudioGroupManager_CreateGroup(name);
    if (group == nullptr) return -1;
    // Collects the sounds that were added before their group existed.
    for (SoundData* sound : Audio_SoundTable(SoundTable::Sound))
        if (sound != nullptr && sound->group == group->id) AudioGroup_AddSound(group, sound);
    return group->id;
}

void Audio_ForgetGroups()
{
    Audio_ForgetGroupLoads();
    AudioGroupManager_Clear();
}

void Audio_CreateGroupBuffers(int32_t group)
{
    for (SoundData* sound : Audio_SoundTable(SoundTable::Sound))
        if (sound != nullptr && sound->group == group) SoundData_CreateBuffer(sound);
}

// The data begins with a 4-byte length, followed by the image itself. Streamed sounds and sounds
// without data are left untouched, which lets Audio_CreateGroupBuffers call this for a whole
// group.
void SoundData_CreateBuffer(SoundData* sound)
{
    if (sound->data == nullptr || sound->streamed != 0) return;
    const uint32_t length = Word(sound->data);
    const uint8_t* image = sound->data + 4;
    if (sound->decompressOnLoad != 0 || sound->compressed != 0) {
        // Set before the decode, because Audio_DecompressOgg reads its input from these two
        // fields.
        sound->compressedData = image;
        sound->compressedLength = length;
        // A compressed sound plays through the stream channels, without a buffer.
        if (sound->decompressOnLoad != 0) sound->buffer = static_cast<int32_t>(Audio_DecompressOgg(sound));
        return;
    }
    const uint32_t buffer = alutCreateBufferFromFileImage(image, static_cast<int32_t>(length));
    if (alGetError() != AL_NO_ERROR || buffer == 0) {
        g_DebugConsole->Output("Error: Failed to create AL buffer from file image\n");
        return;
    }
    sound->buffer = static_cast<int32_t>(buffer);
}

int32_t Audio_FindSoundByName(const char* name)
{
    if (name == nullptr) return -1;
    // Searches from the end, so the sound added last wins when names repeat. The index is returned
    // as the id.
    for (int32_t i = static_cast<int32_t>(Audio_SoundTable(SoundTable::Sound).size()) - 1; i >= 0; --i) {
        const char* own = Sound_GetName(i);
        if (own != nullptr && std::strcmp(own, name) == 0) return i;
    }
    return -1;
}

float Audio_GetSoundLength(int32_t id)
{
    // A voice id is first replaced by the id of the sound it plays.
    if (id >= kAudioVoiceBase) {
        const AudioVoice* voice = Audio_FindVoice(id);
        if (voice == nullptr) return -1.0f;
        id = voice->sound;
    }
    SoundData* sound = Audio_GetSound(id);
    if (sound == nullptr) return -1.0f;
    if (sound->length > 0.0f) return sound->length;
    // The loader thread is still making the group's buffers.
    const AudioGroup* group = AudioGroupManager_Find(sound->group);
    // The result is not stored, so the length is worked out properly once loading has finished.
    if (group != nullptr && group->state == AudioGroupState::Loading) return -1.0f;
    if (sound->streamed != 0 || sound->compressed != 0) {
        COggAudio_QueryFormat(sound);
        return sound->length;
    }
    if (sound->buffer <= 0) return sound->length;
    int32_t frequency = 0, bits = 0, channels = 0, size = 0;
    const auto buffer = static_cast<uint32_t>(sound->buffer);
    alGetBufferi(buffer, AL_FREQUENCY, &frequency);
    alGetBufferi(buffer, AL_BITS, &bits);
    alGetBufferi(buffer, AL_CHANNELS, &channels);
    alGetBufferi(buffer, AL_SIZE, &size);
    // Fewer than 8 bits would make bits / 8 zero and the division below would fail.
    if (alGetError() != AL_NO_ERROR || frequency <= 0 || bits < 8 || channels <= 0) return -1.0f;
    // For 176400 bytes of 16-bit stereo at 44100, 176400 / 2 / 2 = 44100 frames, which is 1
    // second. The result is kept for later calls.
    sound->length = static_cast<float>((size / channels) / (bits / 8)) / static_cast<float>(frequency);
    return sound->length;
}
