#include "runner/audio/audio_stream_builtins.h"

#include "runner/audio/ogg_audio.h"
#include "runner/core/value/value.h"
#include "runner/script/argument_getters.h"

void F_AudioCreateStream(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const int32_t id = Audio_CreateStream(Arg_GetString(args, 0));
    RValue_Release(&result);
    if (id < 0) {
        RValue_InitReal(&result, -1.0);
        return;
    }
    RValue_InitRefTyped(&result, REFTYPE_SOUND, id);
}

void F_AudioDestroyStream(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_AssignReal(&result, Audio_DestroyStream(Arg_GetInt32(args, 0)));
}
