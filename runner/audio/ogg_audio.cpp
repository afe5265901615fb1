/*
 * Spreads voice slots over a few channel groups, slot modulo group count, and keeps sync groups in
 * a list whose index is their id; both live in one shared state record. COggAudio_Setup must fix
 * the counts first, since a slot is refused while they are zero. A group is created by the first
 * play that needs it, while the control calls reach only a group that already runs.
 * COggAudio_Update, run once per tick, releases voices whose channel ended, frees streams marked
 * as destroyed and drives the sync groups.
 */
#include "runner/audio/ogg_audio.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "runner/audio/audio.h"
#include "runner/audio/audio_groups.h"
#include "runner/audio/audio_tables.h"
#include "runner/audio/audio_voice.h"
#include "runner/audio/lib/al.h"
#include "runner/audio/ogg/ogg_channel_group.h"
#include "runner/audio/ogg/ogg_sync_group.h"
#include "runner/audio/sound_data.h"
#include "runner/audio/sound_table.h"
#include "runner/core/command_line.h"
#include "runner/core/console.h"
#include "runner/core/error/error.h"
#include "runner/debug/debug_overlay.h"
#include "runner/storage/load_save.h"
#include "runner/storage/save_path.h"

namespace {

// Both the size of the group array and the upper limit on the count that COggAudio_Setup accepts.
constexpr int32_t kGroupCount = 4;

// An entry in groups stays null until a play needs it. An entry in syncGroups goes back to null
// when its group is destroyed, so the ids of the other groups do not shift.
struct OggAudioState {
    std::unique_ptr<OggChannelGroup> groups[kGroupCount];
    std::vector<OggSyncGroup*> syncGroups;
    int32_t groupCount = 0;
    int32_t channelCount = 0;
    // Set only by the game; a slot without a group simply shows none.
    int32_t debugSyncGroup = -1;
};

OggAudioState s_ogg;

// The group of the slot, initialised on first use; null when the slot has
// no stream channel or the group cannot start.
OggChannelGroup* GroupOf(int32_t slot, int32_t* channel)
{
    // With four groups, slot 6 is channel 1 of group 2: 6 % 4 = 2 and 6 / 4 = 1. The test on the
    // group count also guards both divisions against zero.
    if (slot < 0 || slot >= s_ogg.channelCount || s_ogg.groupCount <= 0) return nullptr;
    const int32_t group = slot % s_ogg.groupCount;
    *channel = slot / s_ogg.groupCount;
    std::unique_ptr<OggChannelGroup>& entry = s_ogg.groups[group];
    if (entry == nullptr) entry = std::make_unique<OggChannelGroup>();
    // A group whose Init fails stays in its entry, so the next play on one of its slots tries
    // again for as long as the group reports itself uninitialised.
    if (!entry->Initialised() && !entry->Init(group, s_ogg.groupCount, s_ogg.channelCount / s_ogg.groupCount))
        return nullptr;
    return entry.get();
}

// The slot's group only when it already runs.
OggChannelGroup* RunningGroupOf(int32_t slot, int32_t* channel)
{
    // Nothing is created here, so a stop or seek on a slot that has never played does no work. The
    // channel is written only after this test; callers start it at 0.
    if (slot < 0 || slot >= s_ogg.channelCount || s_ogg.groupCount <= 0) return nullptr;
    OggChannelGroup* group = s_ogg.groups[slot % s_ogg.groupCount].get();
    *channel = slot / s_ogg.groupCount;
    return group != nullptr && group->Initialised() ? group : nullptr;
}

// Returns null for a negative id, an id past the end and the id of a destroyed group, which lets
// callers pass ids from the game straight in.
OggSyncGroup* SyncGroup(int32_t id)
{
    if (id < 0 || static_cast<size_t>(id) >= s_ogg.syncGroups.size()) return nullptr;
    return s_ogg.syncGroups[static_cast<size_t>(id)];
}

// The index must lie inside the list; an entry that is already null is accepted. The entry is
// cleared before the group is torn down, so a lookup never finds a group that is being deleted.
void DestroySyncGroup(size_t index)
{
    OggSyncGroup* group = s_ogg.syncGroups[index];
    s_ogg.syncGroups[index] = nullptr;
    if (group == nullptr) return;
    group->Destroy();
    delete group;
}

int32_t SourceState(uint32_t source)
{
    // If the query writes nothing, the 0 that remains equals neither AL_PLAYING nor AL_PAUSED.
    int32_t state = 0;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    return state;
}

const char* NameOf(int32_t soundId)
{
    const char* name = Sound_GetName(soundId);
    // The result goes to %s in messages, which must not be given a null pointer.
    return name != nullptr ? name : "";
}

// A rate below 1 means the header has not been read. A query that fails leaves the rate as it was,
// so the next call opens the stream again.
int32_t SampleRateOf(SoundData* sound)
{
    if (sound->sampleRate < 1) COggAudio_QueryFormat(sound);
    return sound->sampleRate;
}

int32_t ChannelsOf(SoundData* sound)
{
    // The rate is tested, not the channel count, because Audio_CreateStreamRecord sets channels to
    // 1 before any header has been read.
    if (sound->sampleRate < 1) COggAudio_QueryFormat(sound);
    return sound->channels;
}

}  // namespace

// Existing groups are destroyed before the counts change, because a slot's group and channel
// follow from those counts. Sync groups are left alone.
void COggAudio_Setup(int32_t groupCount, int32_t sourceCount)
{
    for (std::unique_ptr<OggChannelGroup>& group : s_ogg.groups) group.reset();
    s_ogg.groupCount = std::clamp(groupCount, 0, kGroupCount);
    // The remainder is dropped: 130 sources give 128 channels, so four groups get 32 each and
    // slots 128 and 129 have no stream channel.
    s_ogg.channelCount = sourceCount - sourceCount % kGroupCount;
}

int32_t COggAudio_ChannelCount() { return s_ogg.channelCount; }

int32_t COggAudio_GroupChannels(int32_t group)
{
    if (group < 0 || group >= kGroupCount || s_ogg.groups[group] == nullptr) return 0;
    return s_ogg.groups[group]->Initialised() ? s_ogg.groups[group]->ChannelCount() : 0;
}

// A syncGroup of -1 plays on the channel that belongs to the voice's slot; with other values the
// sound becomes a track of that sync group and the voice is not used.
int32_t COggAudio_PlaySound(SoundData* sound, AudioVoice* voice, int32_t syncGroup)
{
    // Only a streamed sound needs a path. A compressed sound held in memory passes this test
    // without one.
    if (sound->streamed != 0 && sound->path == nullptr) {
        g_DebugConsole->Output("COggAudio::PlaySound- could not find audio file for sound %s\n",
                               sound->fileName != nullptr ? sound->fileName : "");
        return -1;
    }
    if (syncGroup == -1) {
        if (voice == nullptr) return -1;
        // The top slots of a pool whose size is not a multiple of four have
        // no stream channel: the play is refused rather than reaching past
        // the group's channels.
        if (voice->slot < 0 || voice->slot >= s_ogg.channelCount) {
            g_DebugConsole->Output("Error: voice slot %d has no stream channel for %s\n", voice->slot,
                                   sound->fileName != nullptr ? sound->fileName : "");
            return -1;
        }
        int32_t channel = 0;
        OggChannelGroup* group = GroupOf(voice->slot, &channel);
        if (group == nullptr) return channel;
        group->Play(channel, sound, voice);
        return channel;
    }
    OggSyncGroup* group = SyncGroup(syncGroup);
    if (group == nullptr) return 0;
    return group->AddTrack(sound);
}

// The counts from COggAudio_Setup survive, so a later play builds its group anew. Clearing the
// sync list makes new sync group ids start from 0 again.
void COggAudio_StopAll()
{
    // Every channel group is stopped before the first one is freed.
    for (std::unique_ptr<OggChannelGroup>& group : s_ogg.groups)
        if (group != nullptr) group->Destroy();
    for (std::unique_ptr<OggChannelGroup>& group : s_ogg.groups) group.reset();
    for (size_t i = 0; i < s_ogg.syncGroups.size(); ++i) DestroySyncGroup(i);
    s_ogg.syncGroups.clear();
}

// A playing source is paused directly and a paused one needs nothing. In the remaining states,
// such as a source that has not started yet, the wish is stored on the channel as a pending pause.
void COggAudio_Pause(int32_t slot, AudioVoice* voice)
{
    int32_t channel = 0;
    const uint32_t source = Voice_Source(voice);
    const int32_t state = SourceState(source);
    if (state == static_cast<int32_t>(AL_PLAYING)) {
        alSourcePause(source);
    } else if (state != static_cast<int32_t>(AL_PAUSED)) {
        if (OggChannelGroup* group = RunningGroupOf(slot, &channel)) group->SetPendingPause(channel, true);
    }
}

// Mirrors COggAudio_Pause: a paused source plays on, and a source that is neither paused nor
// playing has its pending pause withdrawn, so a pause followed by a resume before the start
// cancels out.
void COggAudio_Resume(int32_t slot, AudioVoice* voice)
{
    int32_t channel = 0;
    const uint32_t source = Voice_Source(voice);
    const int32_t state = SourceState(source);
    if (state == static_cast<int32_t>(AL_PAUSED)) {
        // The mask has to be set before the play call that it is meant for.
        alSetNextListenerMask(voice->listenerMask);
        alSourcePlay(source);
    } else if (state != static_cast<int32_t>(AL_PLAYING)) {
        if (OggChannelGroup* group = RunningGroupOf(slot, &channel)) group->SetPendingPause(channel, false);
    }
}

void COggAudio_Stop(int32_t slot)
{
    int32_t channel = 0;
    if (OggChannelGroup* group = RunningGroupOf(slot, &channel)) group->Stop(channel);
}

void COggAudio_Seek(int32_t slot, float seconds)
{
    int32_t channel = 0;
    if (OggChannelGroup* group = RunningGroupOf(slot, &channel)) group->Seek(channel, seconds);
}

void COggAudio_SetLoopStart(int32_t slot, double seconds)
{
    int32_t channel = 0;
    if (OggChannelGroup* group = RunningGroupOf(slot, &channel)) group->SetLoopStart(channel, seconds);
}

void COggAudio_SetLoopEnd(int32_t slot, double seconds)
{
    int32_t channel = 0;
    if (OggChannelGroup* group = RunningGroupOf(slot, &channel)) group->SetLoopEnd(channel, seconds);
}

void COggAudio_SetLoop(int32_t slot, bool loop)
{
    int32_t channel = 0;
    if (OggChannelGroup* group = RunningGroupOf(slot, &channel)) group->SetLoop(channel, loop);
}

// The caller supplies the rate that turns frames into seconds: 66150 frames at 44100 give 1.5. A
// rate below 1 returns 0 instead of dividing by it.
float COggAudio_TrackPosition(int32_t slot, int32_t rate)
{
    int32_t channel = 0;
    OggChannelGroup* group = RunningGroupOf(slot, &channel);
    if (group == nullptr || rate < 1) return 0.0f;
    // Held while the played frame is worked out, so that the channel's fields do not change
    // halfway through.
    std::lock_guard lock(group->Lock());
    return static_cast<float>(SOggChannel_PlayedFrame(group->Channel(channel))) / static_cast<float>(rate);
}

// Works in three steps: ended voices are released, then destroyed stream records that no channel
// plays are freed, then the sync groups are serviced.
void COggAudio_Update()
{
    std::vector<AudioVoice*>& voices = Audio_Voices();
    for (std::unique_ptr<OggChannelGroup>& group : s_ogg.groups) {
        if (group == nullptr || !group->Initialised()) continue;
        group->Poll();
        for (int32_t i = 0; i < group->ChannelCount(); ++i) {
            int32_t slot = 0;
            bool playing = false;
            {
                // Both values are copied under one lock so that they belong together. The lock is
                // dropped before Audio_ReleaseVoice is called below.
                std::lock_guard lock(group->Lock());
                slot = group->Channel(i).slot;
                playing = group->Channel(i).playing != 0;
            }
            if (slot < 0 || static_cast<size_t>(slot) >= voices.size()) continue;
            AudioVoice* voice = voices[static_cast<size_t>(slot)];
            // The slot's voice may be idle or may now hold a sound that is not streamed; such a
            // voice must not be released because an old channel is silent.
            if (voice == nullptr || voice->active == 0 || voice->streamed == 0) continue;
            if (!playing) Audio_ReleaseVoice(voice);
        }
    }
    std::vector<SoundData*>& streams = Audio_SoundTable(SoundTable::Stream);
    // The index is tested before it is decremented, so three streams are visited as 2, 1, 0 and
    // the unsigned counter never wraps inside the loop.
    for (size_t s = streams.size(); s-- > 0;) {
        SoundData* stream = streams[s];
        // Audio_DestroyStream only marks the record; freeing it happens here, once the channels
        // have let go.
        if (stream == nullptr || stream->destroyed == 0) continue;
        int32_t users = 0;
        for (std::unique_ptr<OggChannelGroup>& group : s_ogg.groups) {
            if (group == nullptr || !group->Initialised()) continue;
            std::lock_guard lock(group->Lock());
            for (int32_t i = 0; i < group->ChannelCount(); ++i) {
                const SOggChannel& channel = group->Channel(i);
                // A pending sound counts as well as the current one, since a channel that is about
                // to switch still needs the record.
                if ((channel.sound == stream || channel.pendingSound == stream) && channel.playing != 0) ++users;
            }
        }
        if (users > 0) continue;
        // No channel refers to the record any more.
        for (std::unique_ptr<OggChannelGroup>& group : s_ogg.groups) {
            if (group == nullptr || !group->Initialised()) continue;
            std::lock_guard lock(group->Lock());
            for (int32_t i = 0; i < group->ChannelCount(); ++i) {
                SOggChannel& channel = group->Channel(i);
                // Has to happen before the record is destroyed, or an idle channel would keep a
                // pointer to freed memory.
                if (channel.pendingSound == stream) channel.pendingSound = nullptr;
            }
        }
        SoundData_Destroy(stream);
        // The entry is emptied, not erased, so the streams behind it keep their positions in the
        // table.
        streams[s] = nullptr;
    }
    for (size_t i = 0; i < s_ogg.syncGroups.size(); ++i) {
        OggSyncGroup* group = s_ogg.syncGroups[i];
        if (group == nullptr) continue;
        // A failed group is removed at once, and from then on its id finds nothing.
        if (group->CheckError()) {
            DestroySyncGroup(i);
            continue;
        }
        group->RefreshGains();
        // A group without a worker thread has nobody else to run its pass, so the tick does it.
        if (!group->HasWorker()) group->Pass();
    }
}

// Opens the sound on a temporary channel of its own, so no playing channel is touched. When the
// path, the image or the open fails, the sound's fields stay as they were.
void COggAudio_QueryFormat(SoundData* sound)
{
    if (sound->streamed != 0 && sound->path == nullptr) {
        g_DebugConsole->Output("Warning: No path found for asset '%s'\n",
                               sound->fileName != nullptr ? sound->fileName : "");
        return;
    }
    // A compressed sound of a group that is not loaded has no image to read.
    if (sound->streamed == 0 && sound->compressedData == nullptr) return;
    SOggChannel channel;
    channel.sound = sound;
    if (!SOggChannel_Open(channel, nullptr)) return;
    const int32_t rate = channel.decoder.Rate();
    const int64_t total = channel.decoder.PcmTotal();
    // A total of 441000 frames at 44100 gives 10 seconds. An unknown or empty total, or a rate of
    // 0, gives length 0 and avoids the division.
    sound->length = total > 0 && rate > 0 ? static_cast<float>(total) / static_cast<float>(rate) : 0.0f;
    sound->sampleRate = rate;
    sound->channels = channel.decoder.Channels();
    SOggChannel_Stop(channel, nullptr);
}

// The path is not checked here; Audio_CreateStream does that. The rate is left to the first header
// read, and the length of 0 makes Audio_GetSoundLength read the header when asked.
int32_t Audio_CreateStreamRecord(const char* path)
{
    auto* sound = new SoundData;
    sound->fileName = strdup(path);
    // A second copy, so that fileName and path each own their string.
    sound->path = strdup(path);
    sound->buffer = 0;
    sound->channels = 1;
    sound->length = 0.0f;
    sound->streamed = 1;
    sound->compressed = 1;
    return Audio_AddSoundData(SoundTable::Stream, sound);
}

int32_t Audio_CreateStream(const char* fileName)
{
    if (g_RunnerOptions.audioDisabled) return -1;
    char path[1024] = {};
    // The save area is tried before the bundle, so a saved file hides a bundled one of the same
    // name. If the saved file does not resolve to a path, the bundle still gets its turn.
    const bool found = fileName != nullptr &&
                       ((LoadSave_SaveFileExists(fileName) && LoadSave_ResolveSavePath(path, sizeof path, fileName)) ||
                        (LoadSave_BundleFileExists(fileName) && LoadSave_ResolveBundlePath(path, sizeof path, fileName)));
    if (!found || path[0] == '\0') {
        Error_Show("audio_create_stream: could not find file '%s'\n", fileName != nullptr ? fileName : "");
        return -1;
    }
    return Audio_CreateStreamRecord(path);
}

int32_t Audio_DestroyStream(int32_t id)
{
    if (!Audio_IsStreamId(id)) {
        g_DebugConsole->Output("audio_destroy_stream : Invalid stream id: %d\n", id);
        return -1;
    }
    SoundData* stream = Audio_GetSound(id);
    if (stream == nullptr) return -1;
    // Voices are stopped before the mark is set. The record itself must outlive this call because
    // a channel may still be playing it; COggAudio_Update frees it later.
    for (AudioVoice* voice : Audio_Voices())
        if (voice != nullptr && voice->sound == id && voice->active != 0) Audio_StopVoice(voice, true);
    stream->destroyed = 1;
    return 1;
}

int32_t OVAL_SyncGroupCreate(bool loop)
{
    auto* group = new OggSyncGroup;
    group->loop = loop ? 1 : 0;
    // The lowest free index is used first, so the id of a destroyed group can come back for a new
    // one.
    auto slot = std::find(s_ogg.syncGroups.begin(), s_ogg.syncGroups.end(), nullptr);
    // The insert may move the list's storage, so the iterator is taken from its result.
    if (slot == s_ogg.syncGroups.end()) slot = s_ogg.syncGroups.insert(slot, nullptr);
    const auto index = static_cast<int32_t>(slot - s_ogg.syncGroups.begin());
    // The entry is still null at this point, so a failed Init leaves the index free for the next
    // create. Before any setup the group count is 0 and four is passed instead.
    if (!group->Init(index, s_ogg.groupCount > 0 ? s_ogg.groupCount : kGroupCount)) {
        delete group;
        return -1;
    }
    *slot = group;
    Audio_CheckALError("OVAL_SyncGroupCreate");
    return index;
}

void Audio_SyncGroupDestroy(int32_t id)
{
    if (SyncGroup(id) == nullptr) return;
    DestroySyncGroup(static_cast<size_t>(id));
}

// The first track settles a group's sample rate and channel count, and later tracks have to match
// both. The checks run from cheap to costly, since reading a sound's format may open its stream.
int32_t Audio_PlayInSyncGroup(int32_t groupId, int32_t soundId)
{
    SoundData* sound = Audio_GetSound(soundId);
    if (sound == nullptr) {
        g_DebugConsole->Output("Error: no sound exists for soundid %d\n", soundId);
        return -1;
    }
    if (sound->streamed == 0 && sound->compressed == 0) {
        g_DebugConsole->Output("Error: cannot play uncompressed sounds in a sync group\n");
        return -1;
    }
    if (!AudioGroupManager_IsLoaded(sound->group)) {
        g_DebugConsole->Output("%s: Audio Group %d is not loaded\n", NameOf(soundId), sound->group);
        return -1;
    }
    OggSyncGroup* group = SyncGroup(groupId);
    // A value of -1 means no group and 0 means a group without tracks; only positive values are
    // compared below.
    int32_t groupRate = -1, groupChannels = -1;
    if (group != nullptr) {
        // Held just long enough to copy the two values, so it is free again before a header is
        // read and before the track is added.
        std::lock_guard lock(group->Lock());
        if (group->TrackCount() > 0) {
            groupRate = group->SampleRate();
            groupChannels = group->Format() == AL_FORMAT_MONO16 ? 1 : group->Format() == AL_FORMAT_STEREO16 ? 2 : 0;
        } else {
            groupRate = 0;
            groupChannels = 0;
        }
    }
    const int32_t rate = SampleRateOf(sound);
    if (groupRate > 0 && groupRate != rate) {
        g_DebugConsole->Output("Error: Cannot mix assets of differing sample rates in a sync group.\nNote: Sync group %d "
                               "uses assets with a sample rate of %dHz, but asset %s has a sample rate of %dHz\n",
                               groupId, groupRate, NameOf(soundId), rate);
        return -1;
    }
    const int32_t channels = ChannelsOf(sound);
    // A stereo group refuses a mono asset, as 2 differs from 1. A group format other than 16-bit
    // mono or stereo was mapped to 0 above and skips this test.
    if (groupChannels > 0 && groupChannels != channels) {
        g_DebugConsole->Output("Error: Cannot mix assets of differing channel formats in a sync group.\nNote: Sync "
                               "group %d uses assets with %d channel(s), but asset %s has %d channel(s)\n",
                               groupId, groupChannels, NameOf(soundId), channels);
        return -1;
    }
    return COggAudio_PlaySound(sound, nullptr, groupId);
}

void Audio_SyncGroupStart(int32_t id)
{
    if (OggSyncGroup* group = SyncGroup(id)) group->Start();
}

void Audio_SyncGroupPause(int32_t id)
{
    if (OggSyncGroup* group = SyncGroup(id)) group->Pause();
}

void Audio_SyncGroupResume(int32_t id)
{
    if (OggSyncGroup* group = SyncGroup(id)) group->Resume();
}

void Audio_SyncGroupStop(int32_t id)
{
    if (OggSyncGroup* group = SyncGroup(id)) group->Stop();
}

bool Audio_SyncGroupIsPaused(int32_t id)
{
    OggSyncGroup* group = SyncGroup(id);
    return group != nullptr && group->State() == 2;
}

bool Audio_SyncGroupIsPlaying(int32_t id)
{
    OggSyncGroup* group = SyncGroup(id);
    if (group == nullptr) return false;
    const uint32_t state = group->State();
    // A paused group still counts as playing, so for state 2 this and Audio_SyncGroupIsPaused are
    // both true.
    return state == 1 || state == 2;
}

// Takes the frames handed to the source, subtracts those still waiting in its queue and adds the
// offset already played. Returns -1 when there is no such group or its format or rate cannot be
// used.
float Audio_SyncGroupGetTrackPos(int32_t id)
{
    OggSyncGroup* group = SyncGroup(id);
    if (group == nullptr) return -1.0f;
    const OggSyncGroup::TrackPositionInputs inputs = group->PositionInputs();
    const uint32_t channels = AL_FormatChannels(inputs.format);
    if (inputs.rate < 1 || channels == 0 || (inputs.format != AL_FORMAT_MONO16 && inputs.format != AL_FORMAT_STEREO16))
        return -1.0f;
    int32_t offset = 0, queued = 0, processed = 0;
    alGetSourcei(group->Source(), AL_SAMPLE_OFFSET, &offset);
    alGetSourcei(group->Source(), AL_BUFFERS_QUEUED, &queued);
    alGetSourcei(group->Source(), AL_BUFFERS_PROCESSED, &processed);
    // A buffer holds 8192 samples over all channels: 8192 frames in mono, 4096 in stereo.
    const int64_t framesPerBuffer = 8192 / channels;
    const int64_t pending = std::max(queued - processed, 0);
    // In stereo, 20480 frames handed, 3 buffers pending and an offset of 1000 give 20480 - (12288
    // - 1000) = 9192.
    int64_t position = inputs.handed - (pending * framesPerBuffer - offset);
    // After a loop the handed count can be smaller than what is still queued from the previous
    // round. With 4096 handed in the case above the result is -7192, and adding the length places
    // it near the end of the track.
    if (group->loop != 0 && position < 0) position += inputs.length;
    return static_cast<float>(position) / static_cast<float>(inputs.rate);
}

// The id is stored unchecked; one that names no group makes Audio_SyncGroupDebugInfo return 1.
// Passing -1 clears the overlay flags.
void Audio_SyncGroupDebug(int32_t id)
{
    DebugOverlay_SetFlags(id != -1 ? 0x40000020u : 0u);
    s_ogg.debugSyncGroup = id;
}

int32_t Audio_SyncGroupDebugInfo(SyncGroupDebugInfo& info)
{
    // Starts from a blank record, so a reused one carries no old channels. The group count and
    // debug index are filled in even when the result is 1.
    info = SyncGroupDebugInfo{};
    for (const OggSyncGroup* group : s_ogg.syncGroups)
        if (group != nullptr) ++info.groups;
    info.debugIndex = s_ogg.debugSyncGroup;
    OggSyncGroup* group = SyncGroup(s_ogg.debugSyncGroup);
    if (group == nullptr) return 1;
    const int32_t state = SourceState(group->Source());
    // The four source states are consecutive values, so subtracting the first gives 0 initial, 1
    // playing, 2 paused and 3 stopped. A value outside that range is shown as 0.
    info.state = state >= static_cast<int32_t>(AL_INITIAL) && state <= static_cast<int32_t>(AL_STOPPED)
                     ? static_cast<uint32_t>(state) - AL_INITIAL
                     : 0;
    alGetSourcei(group->Source(), AL_BUFFERS_QUEUED, &info.queued);
    int32_t offset = 0;
    alGetSourcei(group->Source(), AL_SAMPLE_OFFSET, &offset);
    std::lock_guard lock(group->Lock());
    info.channelCount = group->TrackCount();
    info.restarts = group->Restarts();
    info.handed = group->Handed();
    const uint32_t formatChannels = std::max<uint32_t>(AL_FormatChannels(group->Format()), 1);
    // Converts the offset to bytes and divides by the buffer's 16384: 2048 stereo frames are 8192
    // bytes, or 0.5. The minimum of one channel above keeps an unknown format from forcing the
    // result to 0.
    info.fraction = static_cast<float>(offset) * static_cast<float>(formatChannels) * 2.0f / 16384.0f;
    for (int32_t i = 0; i < group->TrackCount(); ++i) {
        SOggChannel& track = group->Track(i);
        // A track that has no current sound yet is listed by the one it is waiting to play.
        SoundData* sound = track.sound != nullptr ? track.sound : track.pendingSound;
        SyncGroupDebugChannel& entry = info.channels.emplace_back();
        entry.index = i;
        if (sound != nullptr) {
            if (sound->sampleRate < 1) COggAudio_QueryFormat(sound);
            entry.name = sound->fileName != nullptr ? sound->fileName : "NULL";
            entry.channels = sound->channels;
            entry.rate = sound->sampleRate;
            entry.silent = sound->gain.value == 0.0f;
        } else {
            entry.name = "NULL";
        }
        // The total is shown only once the source has left its initial state; before that the
        // length reads 0.
        entry.length = info.state >= 1 ? track.total : 0;
        entry.syncLength = track.syncLength;
    }
    return 0;
}

int32_t Audio_SyncGroupDebugChannels()
{
    OggSyncGroup* group = SyncGroup(s_ogg.debugSyncGroup);
    return group != nullptr ? group->TrackCount() : 0;
}
