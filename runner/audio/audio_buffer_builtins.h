// Built-in handlers of buffer sounds, play queues and recording; the
// registry's Sound table names them.
#pragma once

#include <cstdint>

// Declaring the names is enough here, as the handlers take them only by pointer or reference.
class CInstance;
struct RValue;

// Reads six arguments. The result is a sound reference even on failure, when it holds -1.
void F_AudioCreateBufferSound(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_AudioFreeBufferSound(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_AudioCreatePlayQueue(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
// Also posts the events of the slices the queue still held before it returns.
void F_AudioFreePlayQueue(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
// Reads the queue id, buffer, offset and length, and answers a voice id or -1.
void F_AudioQueueSound(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_AudioStartRecording(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_AudioStopRecording(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_AudioGetRecorderCount(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_AudioGetRecorderInfo(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
