/*
 * Returns the audio code to its starting state in one fixed sequence, from the core and the
 * listener through the library's exit to the bus and effect structs.
 */
#include "runner/audio/audio_reset.h"

#include "runner/audio/audio_bus_struct.h"
#include "runner/audio/audio_core.h"
#include "runner/audio/audio_effect_struct.h"
#include "runner/audio/audio_groups.h"
#include "runner/audio/audio_listener.h"
#include "runner/audio/bus/audio_effect.h"
#include "runner/audio/lib/al.h"
#include "runner/audio/lib/al_device.h"
#include "runner/audio/lib/voice_end_tracker.h"

void Audio_Reset()
{
    Audio_ResetCore();
    Audio_ResetListenerGlobals();
    alutExit();
    // Reading the error also clears it, so one left by the steps above does not linger.
    alGetError();
    VoiceEndTracker_Reset();
    Device_ResetState();
    AudioGroupManager_SetInlineLoading(false);
    AL_SetTickTime(0);
    AudioEffect_ResetIds();
    AudioBusStructs_Reset();
    AudioEffectStructs_Reset();
}
