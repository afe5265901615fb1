/*
 * Connects script calls to the audio core: one helper swaps a result slot's old value for an
 * integer, one handler forwards a channel count.
 */
#include "runner/audio/audio_builtins.h"

#include "runner/audio/audio.h"
#include "runner/core/value/value.h"
#include "runner/script/argument_getters.h"

void AudioBuiltin_SetInt32(RValue& result, int32_t value)
{
    RValue_Release(&result);
    RValue_InitInt32(&result, value);
}

void F_AudioChannelNum(RValue& result, CInstance* /*self*/, CInstance* /*other*/, int32_t /*argc*/, RValue* args)
{
    result.kind = VALUE_UNDEFINED;
    Audio_SetChannelCount(Arg_GetInt32(args, 0));
}
