/*
 * Plays sounds and answers or acts on ids. A request is resolved to its sound and emitter,
 * checked, given a voice, set up and started; the caller gets the voice's id, or -1 when nothing
 * started. An id from kAudioVoiceBase up means one voice, a lower one a sound and so its voices.
 * Voice records are reused: idle ones first, then new ones up to the size of the source pool, then
 * one taken from a less important sound.
 */
#include "runner/audio/audio_play.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

#include "runner/audio/audio.h"
#include "runner/audio/audio_emitter.h"
#include "runner/audio/audio_groups.h"
#include "runner/audio/audio_tables.h"
#include "runner/audio/audio_voice.h"
#include "runner/audio/lib/al.h"
#include "runner/audio/lib/voice_end_tracker.h"
#include "runner/audio/ogg_audio.h"
#include "runner/audio/sound_assets.h"
#include "runner/audio/sound_data.h"
#include "runner/audio/sound_table.h"
#include "runner/core/command_line.h"
#include "runner/core/console.h"
#include "runner/core/error/error.h"
#include "runner/lang/ref_validity_hooks.h"
#include "runner/storage/load_save.h"

namespace {

// If the query writes nothing the 0 remains, which is none of the source states.
int32_t PlayStateOf(const AudioVoice* voice)
{
    int32_t state = 0;
    alGetSourcei(Voice_Source(voice), AL_SOURCE_STATE, &state);
    return state;
}

bool StateIs(const AudioVoice* voice, uint32_t state) { return PlayStateOf(voice) == static_cast<int32_t>(state); }

// A voice that sounds, or could sound again once resumed.
bool Sounding(const AudioVoice* voice, const SoundData* sound)
{
    return sound->streamed != 0 || sound->compressed != 0 || StateIs(voice, AL_PLAYING) || StateIs(voice, AL_PAUSED);
}

bool StreamedOrCompressed(const SoundData* sound) { return sound->streamed != 0 || sound->compressed != 0; }

// The stop must come before the caller's Voice_Setup, which would otherwise overwrite the record
// of a sound still playing.
AudioVoice* Take(AudioVoice* voice)
{
    Audio_StopVoice(voice, true);
    return voice;
}

// A play queue plays what is queued on its source, a streamed or compressed sound goes to the ogg
// player, and any other sound needs a buffer number of 1 or more. The queue test comes first, so a
// queue never reaches the ogg player, whatever its other flags.
bool StartVoice(SoundData* sound, AudioVoice* voice)
{
    const uint32_t source = Voice_Source(voice);
    bool started = false;
    if (sound->isPlayQueue != 0) {
        alSetNextListenerMask(voice->listenerMask);
        alSourcePlay(source);
        started = true;
    } else if (StreamedOrCompressed(sound)) {
        started = COggAudio_PlaySound(sound, voice, -1) != -1;
    } else if (sound->buffer >= 1) {
        alBufferLabel(static_cast<uint32_t>(sound->buffer), sound->fileName);
        alSourcePlay(source);
        started = true;
    }
    if (started) {
        // Audio_GetFreeVoice and the queries rely on these flags, so they are set only once the
        // start has succeeded.
        voice->stopped = 0;
        voice->streamed = StreamedOrCompressed(sound) ? 1 : 0;
        voice->active = 1;
    } else if (voice->emitter != nullptr) {
        // A voice that did not start must not stay listed on its emitter.
        Emitter_RemoveVoice(voice->emitter, voice);
    }
    return started;
}

// The sound, group and emitter checks come before Audio_GetFreeVoice, because that call may stop
// another voice: a request refused by them never costs a playing sound.
int32_t PlayResolved(const VoicePlayParams& request)
{
    SoundData* sound = request.sound;
    if (sound == nullptr) {
        g_DebugConsole->Output("Error: No sound found for asset index %d\n", request.soundId);
        return -1;
    }
    if (!AudioGroupManager_IsLoaded(sound->group)) {
        const char* name = Sound_GetName(request.soundId);
        g_DebugConsole->Output("Error: Audio group for %s (%d) is not loaded\n", name != nullptr ? name : "",
                               sound->group);
        return -1;
    }
    if (request.kind == 2 && request.emitter == nullptr) {
        g_DebugConsole->Output("Error: No emitter found for index %d\n", request.emitterIndex);
        return -1;
    }
    AudioVoice* voice = Audio_GetFreeVoice(request.soundId, request.priority);
    if (voice == nullptr) return -1;
    Audio_CheckALError("Before playing sound");
    Voice_Setup(voice, request);
    if (!StartVoice(sound, voice)) return -1;
    Audio_CheckALError("After playing sound");
    // Play queues are left out: their source also stops when the queued buffers run out, which
    // need not be the end of the queue.
    if (sound->isPlayQueue == 0)
        VoiceEndTracker_Add(Voice_Source(voice), static_cast<uint32_t>(voice->id),
                            static_cast<uint32_t>(request.soundId));
    return voice->id;
}

// Sounds whose file was found once, so that the bundle is not asked at each play. A missing file
// is not recorded and is looked up again next time.
std::unordered_set<int32_t> s_checkedStreams;

}  // namespace

int32_t Audio_PlaySound(const SoundPlayParams& params)
{
    if (g_RunnerOptions.audioDisabled) return -1;
    // May be null; the request is still built, and PlayResolved reports it.
    SoundData* sound = Audio_GetSound(params.sound);
    if (sound != nullptr && sound->path != nullptr && !s_checkedStreams.contains(params.sound)) {
        if (LoadSave_BundleFileExists(sound->path))
            s_checkedStreams.insert(params.sound);
        else
            Error_Show("Failed to find streamed sound with path '%s'\n", sound->path);
    }
    VoicePlayParams request;
    request.kind = params.kind;
    request.x = params.x;
    request.y = params.y;
    request.z = params.z;
    request.falloffReference = params.falloffReference;
    request.falloffMaximum = params.falloffMaximum;
    request.falloffFactor = params.falloffFactor;
    request.sound = sound;
    request.soundId = params.sound;
    // Looked up for kind 2 only. For the other kinds null is normal, and PlayResolved lets it
    // pass.
    request.emitter = params.kind == 2 ? Audio_GetEmitter(params.emitter) : nullptr;
    request.emitterIndex = params.emitter;
    request.priority = static_cast<float>(params.priority);
    request.loop = params.loop;
    request.gain = static_cast<float>(params.gain);
    request.offset = static_cast<float>(params.offset);
    request.pitch = static_cast<float>(params.pitch);
    request.listenerMask = params.listenerMask;
    return PlayResolved(request);
}

AudioVoice* Audio_GetFreeVoice(int32_t soundId, float priority)
{
    const SoundData* sound = Audio_GetSound(soundId);
    if (sound == nullptr) return nullptr;
    const bool streamed = StreamedOrCompressed(sound);
    if (sound->isPlayQueue != 0) {
        // A queue keeps to one voice: its idle or ended voice is used again, one that still plays
        // or is paused refuses the request. A queue with no voice yet goes on to the general
        // search.
        if (AudioVoice* voice = Audio_FindVoiceOfSound(soundId)) {
            if (voice->active == 0) return voice;
            if (streamed || StateIs(voice, AL_PLAYING) || StateIs(voice, AL_PAUSED)) {
                g_DebugConsole->Output("Warning: Can only play one instance of each audio queue.\n");
                return nullptr;
            }
            return voice;
        }
    }
    std::vector<AudioVoice*>& voices = Audio_Voices();
    for (AudioVoice* voice : voices) {
        const SoundData* playing = Audio_GetSound(voice->sound);
        if (playing != nullptr && playing->isPlayQueue != 0) {
            int32_t queued = 0;
            alGetSourcei(Voice_Source(voice), AL_BUFFERS_QUEUED, &queued);
            // Another queue's voice with buffers waiting is passed over here even when it is
            // inactive.
            if (queued >= 1) continue;
        }
        if (voice->active == 0 && voice->stopping == 0) return voice;
        // The source has ended although the voice is still marked active, so it is released and
        // reused. Streamed and compressed voices are not judged by their source's state and become
        // free only through the flags above.
        if (voice->streamed == 0 && (StateIs(voice, AL_STOPPED) || StateIs(voice, AL_INITIAL))) {
            Audio_ReleaseVoice(voice);
            return voice;
        }
    }
    const size_t pool = Audio_SourcePool().size();
    // The list never grows past the source pool. The new voice is created with its own index: 5
    // when five exist.
    if (voices.size() < pool) {
        voices.push_back(Voice_Create(static_cast<int32_t>(voices.size())));
        return voices.back();
    }
    AudioVoice* kept = nullptr;
    // Drops to each candidate's priority, so the lowest wins and the first among equals. For a
    // request of 10 and active voices of 10, 4, 7 and 4, the first 4 is taken; a voice equal to
    // the request is never taken.
    float threshold = priority;
    for (AudioVoice* voice : voices) {
        // Inactive but left by the first pass, as it is still stopping or has queued buffers. It
        // is taken whatever its priority, even when a candidate is already kept.
        if (voice->active == 0) return Take(voice);
        // A streamed or compressed voice gives way only to another streamed or compressed sound.
        if (voice->streamed != 0 && !streamed) continue;
        if (voice->priority < threshold) {
            kept = voice;
            threshold = voice->priority;
        }
    }
    return kept != nullptr ? Take(kept) : nullptr;
}

bool Audio_Exists(int32_t id)
{
    if (id < kAudioVoiceBase) return Audio_GetSound(id) != nullptr;
    const AudioVoice* voice = Audio_FindVoice(id);
    // For a voice id the sound alone is not enough: an inactive voice does not exist, though its
    // sound still may.
    if (voice == nullptr || voice->active == 0) return false;
    const SoundData* sound = Audio_GetSound(voice->sound);
    return sound != nullptr && Sounding(voice, sound);
}

bool Voice_IsSounding(const AudioVoice* voice)
{
    const SoundData* sound = Audio_GetSound(voice->sound);
    return sound != nullptr && Sounding(voice, sound);
}

bool Audio_IsPlaying(int32_t id)
{
    if (g_RunnerOptions.audioDisabled) return false;
    if (id >= kAudioVoiceBase) {
        const AudioVoice* voice = Audio_FindVoice(id);
        const SoundData* sound = voice != nullptr ? Audio_GetSound(voice->sound) : nullptr;
        return sound != nullptr && Sounding(voice, sound);
    }
    for (const AudioVoice* voice : Audio_Voices()) {
        // A stopping voice does not count, so a sound whose voices are all stopping already reads
        // as not playing.
        if (voice->sound != id || voice->active == 0 || voice->stopping != 0) continue;
        const SoundData* sound = Audio_GetSound(id);
        if (sound != nullptr && Sounding(voice, sound)) return true;
    }
    return false;
}

bool Audio_IsPaused(int32_t id)
{
    if (g_RunnerOptions.audioDisabled) return false;
    if (id >= kAudioVoiceBase) {
        const AudioVoice* voice = Audio_FindVoice(id);
        return voice != nullptr && StateIs(voice, AL_PAUSED);
    }
    // One paused voice is enough, even while others of the sound play on.
    for (const AudioVoice* voice : Audio_Voices())
        if (voice->sound == id && voice->active != 0 && StateIs(voice, AL_PAUSED)) return true;
    return false;
}

void Audio_StopSound(int32_t id)
{
    if (g_RunnerOptions.audioDisabled) return;
    if (id >= kAudioVoiceBase) {
        Audio_StopVoice(Audio_FindVoice(id), false);
        return;
    }
    for (AudioVoice* voice : Audio_Voices())
        if (voice->sound == id && voice->stopped == 0) Audio_StopVoice(voice, false);
}

void Audio_PauseSound(int32_t id)
{
    if (g_RunnerOptions.audioDisabled) return;
    if (id >= kAudioVoiceBase) {
        Audio_PauseVoice(Audio_FindVoice(id));
        return;
    }
    // No flag is tested here or in the resume, so inactive voices that still carry the sound's id
    // are passed on too.
    for (AudioVoice* voice : Audio_Voices())
        if (voice->sound == id) Audio_PauseVoice(voice);
}

void Audio_ResumeSound(int32_t id)
{
    if (g_RunnerOptions.audioDisabled) return;
    if (id >= kAudioVoiceBase) {
        Audio_ResumeVoice(Audio_FindVoice(id));
        return;
    }
    for (AudioVoice* voice : Audio_Voices())
        if (voice->sound == id) Audio_ResumeVoice(voice);
}

// A sound reference is valid while its sound (or voice) exists.
[[maybe_unused]] static const bool s_soundRefsHooked = (g_RefValidityHooks.assetExists[2] = Audio_Exists, true);
