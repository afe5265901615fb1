// The audio core's spine: start-up, the per-tick update and shut-down.
#include "runner/audio/audio_core.h"

#include "runner/audio/audio.h"
#include "runner/audio/audio_buffer_sounds.h"
#include "runner/audio/audio_emitter.h"
#include "runner/audio/audio_events.h"
#include "runner/audio/audio_groups.h"
#include "runner/audio/audio_recording.h"
#include "runner/audio/audio_tables.h"
#include "runner/audio/audio_voice.h"
#include "runner/audio/bus/audio_mix_bus.h"
#include "runner/audio/lib/al.h"
#include "runner/audio/lib/al_device.h"
#include "runner/audio/lib/listener_state.h"
#include "runner/audio/lib/voice_end_tracker.h"
#include "runner/audio/ogg/ogg_channel_group.h"
#include "runner/audio/ogg_audio.h"
#include "runner/audio/sound_assets.h"
#include "runner/audio/sound_data.h"
#include "runner/core/command_line.h"
#include "runner/core/console.h"
#include "runner/gfx/debug2d/debug_2d.h"

namespace {

// Owned here: made by Audio_Init, deleted and set back to null by Audio_TearDown.
ListenerState* s_listener = nullptr;

bool Disabled() { return g_RunnerOptions.audioDisabled; }

// Overwrites the pool without deleting names it already holds, so those must be gone first.
// Audio_TearDown deletes them and clears the pool. Needs a current context.
void GeneratePool(int32_t count)
{
    std::vector<uint32_t>& pool = Audio_SourcePool();
    pool.assign(static_cast<size_t>(count), 0);
    alGenSources(count, pool.data());
    Audio_CheckALError("Generating AL sources");
}

}  // namespace

ListenerState* Audio_GetListener() { return s_listener; }

uint32_t Audio_CheckALError(const char* label)
{
    // Reading the error also clears it. An error is thus reported by the next check that runs,
    // which may carry the label of a later step.
    const uint32_t error = alGetError();
    if (error == AL_NO_ERROR) return error;
    if (label != nullptr)
        g_DebugConsole->Output("OpenAL error: %d (%s)\n", static_cast<int>(error), label);
    else
        g_DebugConsole->Output("OpenAL error: %d\n", static_cast<int>(error));
    return error;
}

void Audio_Startup()
{
    if (Disabled()) return;
    Audio_Init();
    // The script-visible main bus comes with the bus and effect structs.
    g_Debug2DDisplays.syncGroups = Audio_DrawSyncGroupDebug;
}

void Audio_Init()
{
    // A current context means audio is already up, so a second call changes nothing. The context
    // has to exist before the sources and listener below can be set.
    if (Disabled() || alcGetCurrentContext() != nullptr) return;
    alutInit(nullptr, nullptr);
    Audio_CheckALError("Initialising AL");
    AudioBus_CreateManager();
    if (s_listener == nullptr) s_listener = new ListenerState;
    GeneratePool(Audio_ChannelCount());
    COggAudio_Setup(4, Audio_ChannelCount());
    alDistanceModel(AL_INVERSE_DISTANCE);
    ListenerState_SetPosition(*s_listener, 0.0f, 0.0f, 0.0f);
    ListenerState_SetOrientation(*s_listener, 0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f);
    ListenerState_Apply(*s_listener);
    Audio_CreateGroupBuffers(0);
    Audio_CheckALError("Audio_Init");
}

bool Audio_DeviceUp() { return !Disabled() && alcGetContextsDevice(alcGetCurrentContext()) != nullptr; }

// Runs the tick first and then hands out what it produced: ended voices, queue events, loaded
// groups and recorded data. Handlers therefore see the state after the tick.
void Audio_Update()
{
    if (Disabled() || alcGetCurrentContext() == nullptr) return;
    Audio_Tick();
    std::deque<VoiceEndRecord>& ended = VoiceEndTracker_Ended();
    while (!ended.empty()) {
        // Copied and popped before the event goes out, so a handler that adds to the deque cannot
        // invalidate the record. Records added meanwhile are still handled by this loop.
        const VoiceEndRecord record = ended.front();
        ended.pop_front();
        AudioEvent_VoiceEnded(record);
    }
    Audio_PostQueueEvents();
    Audio_ProcessGroupLoads();
    // Both loops drain their queues in one update. The released data blocks belong to this
    // function once popped, hence the delete[].
    int32_t group = 0;
    while (AudioGroupManager_PopLoaded(&group)) AudioEvent_GroupLoaded(group);
    while (uint8_t* data = AudioGroupManager_PopReleased()) delete[] data;
    Audio_PostRecordedData();
}

void Audio_Tick()
{
    if (Disabled()) return;
    // Comes before the rest of the tick, so effects are already fitted to the new device when
    // streams and voices are updated.
    if (Device_ReopenIfChanged()) {
        if (AudioBusManager* manager = AudioBus_Manager())
            manager->UpdateEffectsForDevice(AudioBus_CurrentDeviceInfo());
    }
    VoiceEndTracker_Collect();
    const int64_t now = AudioClock_Now();
    AL_SetTickTime(static_cast<uint64_t>(now));
    // Zero counts as not yet set, so only then is the present time stored.
    if (MixClock_LastMixTime() == 0) MixClock_SetLastMixTime(now);
    AudioGroupManager_Update();
    if (s_listener != nullptr) ListenerState_Apply(*s_listener);
    Audio_CheckALError("Audio_Tick Start");
    COggAudio_Update();
    // Ramps move before the voice loop, so the gains sent to the sources below are those of this
    // tick.
    GainRamps_Update();
    const std::vector<uint32_t>& pool = Audio_SourcePool();
    for (AudioVoice* voice : Audio_Voices()) {
        if (voice == nullptr) continue;
        // A soft stop counts ticks. Starting from 1, the first tick makes it 2 and does nothing,
        // the second makes it 3 and stops the voice for good. A counter still past 3 later is put
        // back to 0. While it counts, the gain is not sent from here.
        if (voice->stopping != 0) {
            ++voice->stopping;
            if (voice->stopping == 3)
                Audio_StopVoice(voice, true);
            else if (voice->stopping > 3)
                voice->stopping = 0;
        } else if (voice->active != 0 && voice->slot >= 0 && static_cast<size_t>(voice->slot) < pool.size()) {
            alSourcef(pool[static_cast<size_t>(voice->slot)], AL_GAIN, Voice_GetEffectiveGain(voice));
        }
    }
    Audio_UpdateEmitters();
    Audio_CollectAllQueueBuffers();
    Audio_CheckALError("Audio_Tick End");
}

void Audio_StopAll(bool immediate)
{
    if (Disabled()) return;
    for (AudioVoice* voice : Audio_Voices()) Audio_StopVoice(voice, immediate);
}

void Audio_OutputDeviceChanged() { DeviceChange_Signal(); }

void Audio_PollStreams()
{
    // Lets streams be refilled between ticks, but only when they are in polling mode. Gains,
    // events and voice ends wait for the real tick.
    if (Disabled() || alcGetCurrentContext() == nullptr || !OggStreams_Polling()) return;
    COggAudio_Update();
}

namespace {

// Shared by all ways of shutting down; leaveOutput chooses between leaving the device and closing
// it. The order matters: users of a resource stop before the resource is released.
void Audio_TearDown(bool leaveOutput)
{
    Audio_StopAllRecorders();
    // Immediate, because no further tick will come to count a soft stop to its end.
    for (AudioVoice* voice : Audio_Voices()) Audio_StopVoice(voice, true);
    // Pending queue events are dropped, not posted.
    Audio_QueueEvents().clear();
    // The stream workers are joined before the sources they play go.
    COggAudio_StopAll();
    ALCcontext* context = alcGetCurrentContext();
    if (ALCdevice* device = alcGetContextsDevice(context)) {
        if (leaveOutput)
            alcLeaveDevice(device);
        else
            alcCloseDevice(device);
        alcSetContextsDevice(context, nullptr);
    }
    std::vector<uint32_t>& pool = Audio_SourcePool();
    if (!pool.empty()) {
        // Must come before alutExit, as deleting sources needs the context.
        alDeleteSources(static_cast<int32_t>(pool.size()), pool.data());
        Audio_CheckALError("Deleting AL sources");
        pool.clear();
    }
    delete s_listener;
    s_listener = nullptr;
    // The groups release their sounds' buffers before the sounds go.
    Audio_ForgetGroups();
    Audio_FreeSoundTables();
    Audio_FreeVoices();
    GainRamps_Clear();
    alutExit();
    AudioBus_DestroyManager();
    Audio_FreeEmitters();
}

}  // namespace

void Audio_Shutdown()
{
    if (Disabled()) return;
    OVAL_Shutdown();
}

// Differs from Audio_Shutdown only in leaving the output device instead of closing it.
void Audio_ShutdownAtProcessEnd()
{
    if (Disabled()) return;
    Audio_TearDown(true);
}

// Has no test of the no-audio option; Audio_Shutdown adds that, while Audio_ResetCore relies on
// its absence.
void OVAL_Shutdown() { Audio_TearDown(false); }

void Audio_ResetCore()
{
    OVAL_Shutdown();
    Audio_ResetTables();
}
