#include "runner/audio/audio_builtins.h"

#include "runner/audio/audio.h"
#include "runner/core/value/value.h"
#include "runner/script/argument_getters.h"

void AudioBuiltin_SetInt32(RValue& result, int32_t value)
{
    RValue_Release(&result);
    result.v64 = 0;
    result.v32 = value;
    result.flags = 0;
    result.kind = VALUE_INT32;
}

void F_AudioChannelNum(RValue& result, CInstance* /*self*/, CInstance* /*other*/, int32_t /*argc*/, RValue* args)
{
    result.kind = VALUE_UNDEFINED;
    Audio_SetChannelCount(Arg_GetInt32(args, 0));
}
