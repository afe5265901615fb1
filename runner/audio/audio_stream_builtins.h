// Built-in handlers of streams and sync groups; the registry's Sound table names them.
#pragma once

#include <cstdint>

class CInstance;
struct RValue;

// The result is a sound reference even when no stream was made; its id is then -1.
void F_AudioCreateStream(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
// Gives -1 with audio disabled, else the value of Audio_DestroyStream.
void F_AudioDestroyStream(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
// Gives the value of OVAL_SyncGroupCreate, or -1 with audio disabled.
void F_AudioCreateSyncGroup(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_AudioDestroySyncGroup(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
// Reads the group and then the sound; further arguments are ignored.
void F_AudioPlayInSyncGroup(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
// Like pause, resume and stop below, takes just the group and returns undefined.
void F_AudioStartSyncGroup(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_AudioPauseSyncGroup(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_AudioResumeSyncGroup(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_AudioStopSyncGroup(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
// Gives 0 with audio disabled.
void F_AudioSyncGroupGetTrackPos(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_AudioSyncGroupDebug(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
// Like the paused query below, false with audio disabled.
void F_AudioSyncGroupIsPlaying(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_AudioSyncGroupIsPaused(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
