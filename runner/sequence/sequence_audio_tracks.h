// Audio tracks while a sequence plays: each key channel's sound on the
// instance's emitter for that channel, following the play head; audio-effect
// sub-tracks putting effects on the audio track's bus and driving them; and
// what an instance's voices do when it is paused, resumed and freed.
#pragma once

#include <cstdint>

class CSequence;
class CSequenceBaseTrack;
class CSequenceInstance;
class CSequenceParameterTrack;
class OVObjectBase;
struct TrackEvalValues;

// The sound services the audio tracks reach through the shell, which fills
// these at start-up (next to the emitter hooks of the playback). A bus or
// effect is the script-side struct. Unset, or null from a create: nothing
// plays and no bus or effect is made (as when audio is disabled).
struct SequenceAudioHooks {
    // Plays the sound on the emitter at priority 1; the voice id, or -1.
    int32_t (*playOnEmitter)(int32_t sound, bool loop, int32_t emitter) = nullptr;
    void (*setTrackPosition)(int32_t voice, float seconds) = nullptr;
    bool (*isPaused)(int32_t voice) = nullptr;
    void (*pauseSound)(int32_t voice) = nullptr;
    void (*resumeSound)(int32_t voice) = nullptr;
    void (*placeEmitter)(int32_t emitter, float gain, float pitch, double x, double y, double z) = nullptr;
    OVObjectBase* (*busCreate)() = nullptr;
    OVObjectBase* (*effectCreate)(int32_t type) = nullptr;
    OVObjectBase* (*busGetEffect)(OVObjectBase* bus, int32_t slot) = nullptr;
    void (*busSetEffect)(OVObjectBase* bus, int32_t slot, OVObjectBase* effect) = nullptr;
    // Returns the bus's emitters to the main bus.
    void (*busClearEmitters)(OVObjectBase* bus) = nullptr;
    bool (*emitterOnBus)(int32_t emitter, OVObjectBase* bus) = nullptr;
    void (*emitterSetBus)(int32_t emitter, OVObjectBase* bus) = nullptr;
    // The parameters of a bus (bus set: bypass, gain) or of an effect.
    int32_t (*parameterCount)(OVObjectBase* holder, bool bus) = nullptr;
    float (*getParameter)(OVObjectBase* holder, bool bus, int32_t index) = nullptr;
    void (*setParameter)(OVObjectBase* holder, bool bus, int32_t index, float value) = nullptr;
};
extern SequenceAudioHooks g_SequenceAudioHooks;

// A bus has this many effect slots; an audio track carries at most as many
// effect sub-tracks with effects on its bus.
constexpr int32_t kSequenceAudioBusSlots = 8;

// The audio step of an audio track whose node values and world matrix are up
// to date, with the path stack holding the track's path: the voice of each
// key channel starts (at the head's offset into the key) while the head is
// inside its key, restarts when the head reversed, moved back or stood still,
// and stops once the head left the key.
void SequenceAudioTrack_Evaluate(CSequence* sequence, CSequenceInstance* instance, TrackEvalValues* node,
                                 const float world[16], CSequenceBaseTrack* track, float head, float previousHead,
                                 float headDirection);
// An audio-effect sub-track's values at the head handed to its parent audio
// track's bus (sub type 34) or to its own effect, made and put on the bus on
// first use; skip: the override rule keeps the values as they are. Under any
// other kind of parent, or without audio, the track is left alone.
void SequenceAudioEffectTrack_Apply(CSequenceBaseTrack* parent, CSequenceParameterTrack* track, float head,
                                    float length, bool skip);

// layer_sequence_pause: pauses the voices that play, then lets go of the
// driven instances; nothing for an instance already paused.
void SequenceInstance_PauseAudio(CSequenceInstance* instance);
// layer_sequence_play: resumes the paused voices; nothing for an instance
// that is not paused.
void SequenceInstance_ResumeAudio(CSequenceInstance* instance);
// Stops the voice of every audio entry of the instance and frees its emitter
// (when the collector frees the instance).
void SequenceInstance_ReleaseAudio(CSequenceInstance* instance);

// The row of an audio-effect track's parameter table for a channel (that of
// the effect bound to the track, or of its audio track's bus): its default
// and whether it takes whole numbers. False while no effect is bound.
bool AudioEffectTrack_ParameterRow(const CSequenceParameterTrack* track, int32_t channel, float* defaultValue,
                                   bool* integer);
