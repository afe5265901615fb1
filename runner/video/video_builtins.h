// The video built-ins.
#pragma once

#include "runner/core/routines.h"

// Passes its first argument to the player as a string and answers 0, which does not tell whether
// the opening worked.
void F_VideoOpen(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_VideoClose(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
// Answers an array of three: the status (-1 without a player or once the video has finished,
// otherwise 0), the surface or -1, and -1.
void F_VideoDraw(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_VideoSetVolume(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_VideoPause(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_VideoResume(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
// Looping is on for a first argument above 0.5 and off otherwise.
void F_VideoEnableLoop(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_VideoSeekTo(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_VideoGetDuration(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_VideoGetPosition(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_VideoGetStatus(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
// Answers 0 for every video.
void F_VideoGetFormat(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
// Answers the real 1 or 0, not a bool.
void F_VideoIsLooping(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_VideoGetVolume(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
