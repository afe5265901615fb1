/*
 * Connects the script's video calls to the player: each function reads its first argument if it
 * needs one, calls the matching player function and answers with a real. Commands answer 0
 * whatever the player made of them, so a script learns the outcome from the getters. F_VideoDraw
 * alone skips Answer, because Video_Draw fills the result with an array.
 */
#include "runner/video/video_builtins.h"

#include "runner/core/value/value.h"
#include "runner/script/argument_getters.h"
#include "runner/video/video_draw.h"
#include "runner/video/video_player.h"

namespace {

// Releases what the result held before writing the number, so an earlier string or array is let go
// and not just overwritten.
void Answer(RValue& result, double value)
{
    RValue_Release(&result);
    RValue_InitReal(&result, value);
}

}  // namespace

void F_VideoOpen(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    Video_Open(Arg_GetString(args, 0));
    Answer(result, 0.0);
}

void F_VideoClose(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    Video_Close();
    Answer(result, 0.0);
}

void F_VideoDraw(RValue& result, CInstance*, CInstance*, int32_t, RValue*) { Video_Draw(&result); }

void F_VideoSetVolume(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    Video_SetVolume(Arg_GetReal(args, 0));
    Answer(result, 0.0);
}

void F_VideoPause(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    Video_Pause();
    Answer(result, 0.0);
}

void F_VideoResume(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    Video_Resume();
    Answer(result, 0.0);
}

void F_VideoEnableLoop(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    // The number is read as a switch with its threshold at 0.5: 1 turns looping on, while 0 and
    // 0.5 itself turn it off.
    Video_EnableLoop(Arg_GetReal(args, 0) > 0.5);
    Answer(result, 0.0);
}

void F_VideoSeekTo(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    Video_SeekTo(Arg_GetReal(args, 0));
    Answer(result, 0.0);
}

void F_VideoGetDuration(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    Answer(result, Video_GetDurationMs());
}

void F_VideoGetPosition(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    Answer(result, Video_GetPositionMs());
}

void F_VideoGetStatus(RValue& result, CInstance*, CInstance*, int32_t, RValue*) { Answer(result, Video_GetStatus()); }

// A constant: the player is not asked.
void F_VideoGetFormat(RValue& result, CInstance*, CInstance*, int32_t, RValue*) { Answer(result, 0.0); }

void F_VideoIsLooping(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    Answer(result, Video_IsLooping() ? 1.0 : 0.0);
}

void F_VideoGetVolume(RValue& result, CInstance*, CInstance*, int32_t, RValue*) { Answer(result, Video_GetVolume()); }
