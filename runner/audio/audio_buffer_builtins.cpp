/*
 * Turns script arguments into plain integers, calls the checked audio functions and stores their
 * answer in the result value. Sounds and buffers arrive as typed references, while play queues and
 * recorders are plain integers. The handlers do no checks of their own: failure comes back as -1
 * or false from the functions they call. They ignore the argument count and read fixed positions,
 * so the caller must supply as many arguments as the handler reads.
 */
#include "runner/audio/audio_buffer_builtins.h"

#include "runner/audio/audio_buffer_sounds.h"
#include "runner/audio/audio_builtins.h"
#include "runner/audio/audio_recording.h"
#include "runner/core/value/value.h"
#include "runner/script/argument_getters.h"

namespace {

void ReturnInt(RValue& result, int32_t value) { AudioBuiltin_SetInt32(result, value); }

// The old content of the result is released before the new value is written over it.
void ReturnBool(RValue& result, bool value)
{
    RValue_Release(&result);
    RValue_InitBool(&result, value);
}

// A map reference, or the real -1 for none.
void ReturnMap(RValue& result, int32_t index)
{
    RValue_Release(&result);
    if (index < 0)
        RValue_InitReal(&result, -1.0);
    else
        RValue_InitRefTyped(&result, REFTYPE_DS_MAP, index);
}

int32_t BufferArg(const RValue* args, int32_t at)
{
    return static_cast<int32_t>(Arg_GetRef(args, at, REFTYPE_BUFFER, true));
}

}  // namespace

void F_AudioCreateBufferSound(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    // The arguments are the buffer, data type, sample rate, offset, length and channels, in the
    // order the checked function takes them.
    const int32_t id =
        Audio_CreateBufferSoundChecked(BufferArg(args, 0), Arg_GetInt32(args, 1), Arg_GetInt32(args, 2),
                                       Arg_GetInt32(args, 3), Arg_GetInt32(args, 4), Arg_GetInt32(args, 5));
    // A sound reference also for none (-1), as a stream's is.
    RValue_Release(&result);
    RValue_InitRefTyped(&result, REFTYPE_SOUND, id);
}

void F_AudioFreeBufferSound(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    ReturnBool(result, Audio_FreeBufferSoundChecked(static_cast<int32_t>(Arg_GetRef(args, 0, REFTYPE_SOUND, true))));
}

void F_AudioCreatePlayQueue(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    // The arguments are the data type, sample rate and channels. The queue id goes back as a plain
    // integer, unlike a buffer sound's reference.
    ReturnInt(result,
              Audio_CreatePlayQueueChecked(Arg_GetInt32(args, 0), Arg_GetInt32(args, 1), Arg_GetInt32(args, 2)));
}

void F_AudioFreePlayQueue(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    ReturnBool(result, Audio_FreePlayQueueChecked(Arg_GetInt32(args, 0)));
}

void F_AudioQueueSound(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    // Answers the id of the voice that plays the queue, or -1. It is not an id for the slice.
    ReturnInt(result, Audio_QueueSoundChecked(Arg_GetInt32(args, 0), BufferArg(args, 1), Arg_GetInt32(args, 2),
                                              Arg_GetInt32(args, 3)));
}

void F_AudioStartRecording(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    ReturnInt(result, Audio_StartRecording(Arg_GetInt32(args, 0)));
}

void F_AudioStopRecording(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    ReturnInt(result, Audio_StopRecording(Arg_GetInt32(args, 0)));
}

void F_AudioGetRecorderCount(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    ReturnInt(result, Audio_GetRecorderCount());
}

void F_AudioGetRecorderInfo(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    // A negative index from the recorder lookup becomes the real -1, so that script code never
    // gets a map reference to nothing.
    ReturnMap(result, Audio_GetRecorderInfoMap(Arg_GetInt32(args, 0)));
}
