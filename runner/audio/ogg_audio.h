// The stream front end: four channel groups over the voice slots (slot s
// plays on channel s / 4 of group s mod 4), streams made from Ogg files at
// run time (ids from 300000) and sync groups.
//
// Lock order: a channel or sync group's lock before the library's context
// mutex (every library call takes that itself), never the other way round.
// A group's worker is stopped and joined before the group goes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct AudioVoice;
struct SoundData;

// Four groups over the largest multiple of four not above the source count;
// any groups before are stopped and destroyed first.
void COggAudio_Setup(int32_t groupCount, int32_t sourceCount);
int32_t COggAudio_ChannelCount();
// The channel index (or the track index in the sync group), -1 on failure.
int32_t COggAudio_PlaySound(SoundData* sound, AudioVoice* voice, int32_t syncGroup);
// Stops and destroys every channel group, then every sync group.
void COggAudio_StopAll();
void COggAudio_Pause(int32_t slot, AudioVoice* voice);
void COggAudio_Resume(int32_t slot, AudioVoice* voice);
void COggAudio_Stop(int32_t slot);
void COggAudio_Seek(int32_t slot, float seconds);
void COggAudio_SetLoopStart(int32_t slot, double seconds);
void COggAudio_SetLoopEnd(int32_t slot, double seconds);
void COggAudio_SetLoop(int32_t slot, bool loop);
// Seconds the slot's channel has played of its stream; 0 without one.
float COggAudio_TrackPosition(int32_t slot, int32_t rate);
// Per tick: worker errors, voices whose channel ended, destroyed streams no
// channel plays any more, failed sync groups.
void COggAudio_Update();
// Reads the stream's header into the sound's length, rate and channels.
void COggAudio_QueryFormat(SoundData* sound);
// Channels of one group (tests and the debug listing); 0 when the group is
// not initialised.
int32_t COggAudio_GroupChannels(int32_t group);

// Streams.
int32_t Audio_CreateStream(const char* fileName);
int32_t Audio_CreateStreamRecord(const char* path);
int32_t Audio_DestroyStream(int32_t id);

// Sync groups.
int32_t OVAL_SyncGroupCreate(bool loop);
void Audio_SyncGroupDestroy(int32_t id);
int32_t Audio_PlayInSyncGroup(int32_t group, int32_t soundId);
void Audio_SyncGroupStart(int32_t id);
void Audio_SyncGroupPause(int32_t id);
void Audio_SyncGroupResume(int32_t id);
void Audio_SyncGroupStop(int32_t id);
bool Audio_SyncGroupIsPaused(int32_t id);
bool Audio_SyncGroupIsPlaying(int32_t id);
float Audio_SyncGroupGetTrackPos(int32_t id);
// The debug view's group (-1 none).
void Audio_SyncGroupDebug(int32_t id);

struct SyncGroupDebugChannel {
    int32_t index = 0;
    std::string name;
    int64_t length = 0;
    int32_t channels = 1;
    int32_t rate = 44100;
    int64_t syncLength = 0;
    bool silent = false;
};
struct SyncGroupDebugInfo {
    int32_t groups = 0;
    int32_t debugIndex = -1;
    uint32_t state = 0;
    int32_t queued = 0;
    int32_t channelCount = 0;
    int32_t restarts = 0;
    int64_t handed = 0;
    float fraction = 0.0f;
    std::vector<SyncGroupDebugChannel> channels;
};
// 0 with the record filled; 1 without a valid debug group.
int32_t Audio_SyncGroupDebugInfo(SyncGroupDebugInfo& info);
int32_t Audio_SyncGroupDebugChannels();
// The sync-group view, drawn by the debug overlay at each frame's end while
// its bit is set (audio_sync_group_debug): the group's header, a box per
// channel with the play position in the current buffer, and a line per
// channel in the colour of the group's state.
void Audio_DrawSyncGroupDebug();
