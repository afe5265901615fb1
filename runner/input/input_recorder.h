// The recording buffer of the zrc built-ins: chosen parts of each frame's
// input set go into a grow buffer behind a header holding the random
// generator's state; saved compressed into the save area, loaded back and
// played frame by frame, so that a run repeats. Recording and playing
// exclude each other. Messages go to the debug console.
#pragma once

#include <cstdint>

#include "runner/core/routines.h"

constexpr int32_t INPUT_RECORD_VERSION = 20817;
// Flags: bit 0 mouse device 0, bit 1 all ten devices (wins over bit 0), bit 2 the keyboard.
constexpr int32_t INPUT_RECORD_DEVICE0 = 1;
constexpr int32_t INPUT_RECORD_ALL_DEVICES = 2;
constexpr int32_t INPUT_RECORD_KEYBOARD = 4;

void InputRecord_Start(int32_t flags);
void InputRecord_RecordFrame();
// A save whose file cannot be written keeps the recording for a later save.
void InputRecord_Save(const char* fileName);
// False (after its message) when the file is missing, does not inflate or
// is of another version; a file of another version still becomes the play
// buffer, and the built-in starts playback whatever the load's outcome.
bool InputPlayback_Load(const char* fileName);
void InputPlayback_Start();
void InputPlayback_PlayFrame();
bool InputRecorder_Playing();
// The record buffer's id (-1 for none).
int32_t InputRecorder_RecordBuffer();
// Back to idle, the recorder's buffers freed.
void InputRecorder_Reset();

// Built-in handlers; the registry's tables in runner/bindings name them.
void F_ZrcRecordInputPlayback(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_ZrcSaveInputPlayback(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_ZrcInputPlayback(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
