/*
 * Lets scripts load, query and control audio groups. Handlers check first whether audio is
 * disabled and then give a fixed answer without reading their arguments. Loading state and gain
 * come from the group manager, while stopping a group and listing its assets scan the voices or
 * the sound table and compare each sound's group number.
 */
#include "runner/audio/audio_group_builtins.h"

#include <vector>

#include "runner/audio/audio_groups.h"
#include "runner/audio/audio_tables.h"
#include "runner/audio/audio_voice.h"
#include "runner/audio/sound_assets.h"
#include "runner/audio/sound_data.h"
#include "runner/core/array/array_thing.h"
#include "runner/core/command_line.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/value/value.h"
#include "runner/script/argument_getters.h"

namespace {

bool GroupAudioOff() { return g_RunnerOptions.audioDisabled; }

// An array of 32-bit integer values (not reals).
void IntArray(RValue& result, const std::vector<int32_t>& items)
{
    // The old value must be released before the array pointer overwrites it.
    RValue_Release(&result);
    result.arr = Array_Create();
    result.flags = 0;
    result.kind = VALUE_ARRAY;
    result.arr->m_ownerTag = g_CurrentArrayOwner;
    // An empty list still yields a valid array, just one without item storage.
    if (items.empty()) return;
    const auto count = static_cast<int32_t>(items.size());
    // The memory comes cleared, so the loop needs to set only the value and kind of each item. The
    // size is computed in 64 bits.
    result.arr->m_pItems = static_cast<RValue*>(MM_AllocClear(sizeof(RValue) * static_cast<uint64_t>(count)));
    result.arr->m_length = count;
    for (int32_t i = 0; i < count; ++i) {
        RValue& item = result.arr->m_pItems[i];
        item.v32 = items[static_cast<size_t>(i)];
        item.kind = VALUE_INT32;
    }
}

}  // namespace

void F_AudioGroupLoad(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_AssignBool(&result, !GroupAudioOff() && Audio_LoadGroup(Arg_GetInt32(args, 0)));
}

void F_AudioGroupUnload(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_AssignBool(&result, !GroupAudioOff() && AudioGroupManager_Unload(Arg_GetInt32(args, 0)));
}

void F_AudioGroupIsLoaded(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_AssignBool(&result, !GroupAudioOff() && AudioGroupManager_IsLoaded(Arg_GetInt32(args, 0)));
}

void F_AudioGroupLoadProgress(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_AssignReal(&result, GroupAudioOff() ? 0.0 : AudioGroupManager_Progress(Arg_GetInt32(args, 0)));
}

void F_AudioGroupName(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_SetString(&result, GroupAudioOff() ? "<undefined>" : AudioGroupManager_Name(Arg_GetInt32(args, 0)));
}

// A voice knows only its sound, so the group is found through the sound record; voices whose sound
// has no record are skipped.
void F_AudioGroupStopAll(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    result.kind = VALUE_UNDEFINED;
    if (GroupAudioOff()) return;
    const int32_t group = Arg_GetInt32(args, 0);
    for (AudioVoice* voice : Audio_Voices()) {
        if (voice == nullptr || voice->active == 0) continue;
        const SoundData* sound = Audio_GetSound(voice->sound);
        if (sound != nullptr && sound->group == group) Audio_StopVoice(voice, false);
    }
}

// An unknown group is ignored without an error.
void F_AudioGroupSetGain(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    result.kind = VALUE_UNDEFINED;
    if (GroupAudioOff()) return;
    if (AudioGroup* group = AudioGroupManager_Find(Arg_GetInt32(args, 0)))
        AudioGroup_SetGain(group, Arg_GetFloat(args, 1), Arg_GetInt32(args, 2));
}

// Gives 0 with audio off but 1 for a group that isn't found.
void F_AudioGroupGetGain(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (GroupAudioOff()) {
        RValue_AssignReal(&result, 0.0);
        return;
    }
    const AudioGroup* group = AudioGroupManager_Find(Arg_GetInt32(args, 0));
    RValue_AssignReal(&result, group != nullptr ? AudioGroup_GetGain(group) : 1.0);
}

// A sound's id is its position in the table, so ids come out ascending: if entries 0 and 2 belong
// to the group, the array is 0, 2. With audio off the array is empty.
void F_AudioGroupGetAssets(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    std::vector<int32_t> ids;
    if (!GroupAudioOff()) {
        const int32_t group = Arg_GetInt32(args, 0);
        const std::vector<SoundData*>& sounds = Audio_SoundTable(SoundTable::Sound);
        for (size_t i = 0; i < sounds.size(); ++i)
            if (sounds[i] != nullptr && sounds[i]->group == group) ids.push_back(static_cast<int32_t>(i));
    }
    IntArray(result, ids);
}
