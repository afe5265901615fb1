// The audio step of audio tracks, the audio-effect sub-tracks on their
// track's bus (and the parameter rows they take from it or their effect),
// and the voices of an instance paused, resumed and released.
#include "runner/sequence/sequence_audio_tracks.h"

#include <algorithm>
#include <cstdint>

#include "runner/core/error/error.h"
#include "runner/core/gc/gc.h"
#include "runner/sequence/keyframe_store.h"
#include "runner/sequence/sequence_evaluate.h"
#include "runner/sequence/sequence_keys.h"
#include "runner/sequence/sequence_manager.h"
#include "runner/sequence/sequence_objects.h"
#include "runner/sequence/sequence_playback.h"
#include "runner/sequence/sequence_track.h"

// Starts, follows and stops the sounds of audio tracks as the play head moves, and drives the
// effects on a track's bus. SequenceAudioTrack_Evaluate walks the keys, finds each key channel's
// entry in the instance's audio map by the path stack and steps or stops its voice.
// SequenceAudioEffectTrack_Apply makes a sub-track's effect on first need and copies the values at
// the head into it. Pausing, resuming and releasing work on the same map, where a voice of -1
// means that nothing plays. The sound services are hooks that may be unset, so they are tested
// before a call.
SequenceAudioHooks g_SequenceAudioHooks;

namespace {

constexpr int32_t kBusSubType = 34;
constexpr int32_t kFirstEffectSubType = 35;
// The effect type each sub type from 35 makes: bitcrusher, compressor, delay,
// gain, high shelf, second-order high pass, low shelf, second-order low pass,
// peak EQ, reverb, tremolo.
constexpr int32_t kEffectTypes[] = {0, 11, 1, 2, 8, 3, 9, 4, 7, 5, 6};
// Bounds the index made from a sub type, so that 35 to 45 are accepted.
constexpr int32_t kEffectSubTypeCount = static_cast<int32_t>(sizeof kEffectTypes / sizeof kEffectTypes[0]);

const SequenceAudioHooks& Hooks() { return g_SequenceAudioHooks; }

// Without the hook no emitter counts as existing, so none is placed or freed.
bool KeyEmitterExists(int32_t emitter)
{
    return g_SequenceServiceHooks.emitterExists != nullptr && g_SequenceServiceHooks.emitterExists(emitter);
}

// The bus is cleared of its emitters as a whole, not just of this entry's, so emitters still in
// use must be routed to it again; StepCurrent and AssertBusSlots do that. The voice id is dropped
// even when there is no hook to stop it.
void StopVoice(SequenceAudioEntry& entry, OVObjectBase* bus)
{
    if (g_SequenceServiceHooks.stopSound != nullptr) g_SequenceServiceHooks.stopSound(entry.voice);
    entry.voice = -1;
    if (bus != nullptr && Hooks().busClearEmitters != nullptr) Hooks().busClearEmitters(bus);
}

// The track's bus, made on first need; null without audio.
OVObjectBase* EnsureBus(CSequenceAudioTrack* track)
{
    if (track->m_pBusStruct == nullptr && Hooks().busCreate != nullptr) {
        track->m_pBusStruct = Hooks().busCreate();
        // The track holds the bus by a plain pointer, so the collector has to be told of the new
        // reference.
        if (track->m_pBusStruct != nullptr) GC_WriteBarrier(track, track->m_pBusStruct);
    }
    return track->m_pBusStruct;
}

OVObjectBase* BusEffect(OVObjectBase* bus, int32_t slot)
{
    return Hooks().busGetEffect != nullptr ? Hooks().busGetEffect(bus, slot) : nullptr;
}

void SetBusEffect(OVObjectBase* bus, int32_t slot, OVObjectBase* effect)
{
    if (Hooks().busSetEffect != nullptr) Hooks().busSetEffect(bus, slot, effect);
}

// The effect sub-tracks' effects in the bus slots from 7 down, in list
// order; the slots below them emptied; the emitter routed to the bus.
void AssertBusSlots(CSequenceAudioTrack* track, int32_t emitter)
{
    // Two effects take slots 7 and 6, and slots 5 to 0 are then emptied. A sub-track without an
    // effect uses up no slot, so the effects stay packed at the top.
    int32_t slot = kSequenceAudioBusSlots - 1;
    for (CSequenceBaseTrack* sub = track->m_pFirstSubTrack; sub != nullptr; sub = sub->m_pNext) {
        if (sub->m_type != TRACK_AUDIO_EFFECT) continue;
        OVObjectBase* effect = static_cast<CSequenceAudioEffectTrack*>(sub)->m_pEffectStruct;
        if (effect == nullptr) continue;
        OVObjectBase* bus = EnsureBus(track);
        if (bus == nullptr) return;
        // A ninth effect arrives here with slot at -1. The first eight stay in place and the
        // emptying loop below has nothing left to do.
        if (slot < 0) {
            Error_Show("Failed to assign effect to bus. Audio tracks cannot hold more than %d audio effect tracks\n",
                       kSequenceAudioBusSlots);
            break;
        }
        // This runs on each step of a playing key, so a slot that already holds the right effect
        // is not set again.
        if (BusEffect(bus, slot) != effect) SetBusEffect(bus, slot, effect);
        --slot;
    }
    // Read without making one: a track that has neither effects nor a bus keeps its emitter where
    // it is.
    OVObjectBase* bus = track->m_pBusStruct;
    if (bus == nullptr) return;
    for (; slot >= 0; --slot)
        if (BusEffect(bus, slot) != nullptr) SetBusEffect(bus, slot, nullptr);
    // Brings back an emitter that StopVoice sent off the bus when another key channel's voice on
    // this track ended.
    if (Hooks().emitterOnBus != nullptr && Hooks().emitterSetBus != nullptr && !Hooks().emitterOnBus(emitter, bus))
        Hooks().emitterSetBus(emitter, bus);
}

// What one evaluation of a track hands to its key channels. The gain is already the product of the
// node's gain and the volumes of instance and sequence.
struct AudioStep {
    CSequence* sequence;
    CSequenceInstance* instance;
    TrackEvalValues* node;
    CSequenceAudioTrack* track;
    float head, previousHead, direction;
    float gain, pitch;
    double x, y;
};

// The head direction truncated to a whole number; one beyond the range of
// int32 (or no number) game code set gives the nearest end (or 0).
int32_t WholeDirection(float direction)
{
    // NaN has to be caught first: it fails both comparisons below and would reach the cast, which
    // is undefined for it.
    if (!(direction == direction)) return 0;
    // 2147483520 is the largest float below 2 to the power 31; the next one up no longer fits an
    // int32.
    if (direction >= 2147483520.0f) return INT32_MAX;
    if (direction <= -2147483648.0f) return INT32_MIN;
    return static_cast<int32_t>(direction);
}

// Where in the sound the head stands: from the key's start playing forwards,
// from one frame before its stored end playing backwards; in seconds when
// the rate is positive.
float StartOffset(const AudioStep& step, const CKeyframeBase* key, int32_t direction)
{
    // For a key at 10 with length 20, head 15 gives 5 frames forwards, and head 25 gives 10 + 20 -
    // 1 - 25 = 4 frames backwards.
    float offset =
        direction > 0 ? step.head - key->m_key : std::max(0.0f, key->m_key + key->m_length - 1.0f - step.head);
    // At speed scale 1 and playback speed 60, 5 frames become 5 / 60, about 0.083. A rate of zero
    // or less is not divided by, and the offset stays in frames.
    const float rate = step.instance->m_speedScale * step.sequence->m_playbackSpeed;
    if (rate > 0.0f) offset /= rate;
    return offset;
}

// Stopping and starting are separate tests, so a voice stopped by the first is started again by
// the second within the same step, at an offset worked out afresh.
void StepCurrent(const AudioStep& step, SequenceAudioEntry& entry, const CKeyframeBase* key, const CAudioTrackKey* data)
{
    OVObjectBase* bus = step.track->m_pBusStruct;
    // A reversed, backward or standing head starts the sound again.
    if (entry.voice != -1 && (static_cast<float>(entry.direction) * step.direction <= 0.0f ||
                              (step.head - step.previousHead) * static_cast<float>(entry.direction) <= 0.0f))
        StopVoice(entry, bus);
    if (entry.voice == -1) {
        // Kept in the entry for the test above on later steps. With 1 stored, a head going from 12
        // to 11 gives (11 - 12) * 1 = -1, and the sound starts again.
        entry.direction = WholeDirection(step.direction);
        // Routed before playing, so that the sound begins on the bus; the stop above may just have
        // taken the emitter off it.
        if (bus != nullptr && Hooks().emitterSetBus != nullptr) Hooks().emitterSetBus(entry.emitter, bus);
        if (Hooks().playOnEmitter != nullptr)
            entry.voice = Hooks().playOnEmitter(data->m_soundIndex, data->m_playbackMode == 0, entry.emitter);
        // Seeking needs the voice id, so it follows the play call and is left out when that gave
        // -1.
        if (entry.voice != -1 && Hooks().setTrackPosition != nullptr)
            Hooks().setTrackPosition(entry.voice, StartOffset(step, key, entry.direction));
    }
    // Done on each step and not just at the start, so that a sound already playing follows the
    // track's gain, pitch and position.
    if (entry.voice != -1 && KeyEmitterExists(entry.emitter)) {
        if (Hooks().placeEmitter != nullptr)
            Hooks().placeEmitter(entry.emitter, step.gain, step.pitch, step.x, step.y, 0.0);
        AssertBusSlots(step.track, entry.emitter);
    }
    // When several channels of the key have entries, the node ends up with the ids of the last one
    // visited.
    step.node->emitterId = entry.emitter;
    step.node->voiceId = entry.voice;
}

}  // namespace

void SequenceAudioTrack_Evaluate(CSequence* sequence, CSequenceInstance* instance, TrackEvalValues* node,
                                 const float* world, CSequenceBaseTrack* track, float head, float previousHead,
                                 float headDirection)
{
    // Cleared before the early returns, so that a node without a current key does not show ids
    // from an earlier step.
    node->emitterId = -1;
    node->voiceId = -1;
    if (track == nullptr || track->m_type != TRACK_AUDIO) return;
    IKeyframeStore* store = track->ResolveKeyframeStore();
    if (store == nullptr) return;
    // Elements 12 and 13 of the world matrix are its translation, which is where the emitter is
    // placed.
    const AudioStep step{sequence,    instance,     node,          static_cast<CSequenceAudioTrack*>(track),
                         head,        previousHead, headDirection, node->gain * instance->m_volume * sequence->m_volume,
                         node->pitch, world[12],    world[13]};
    int32_t current = KeyframeStore_FindKeyAt(store, head, sequence->m_length);
    // With no current key the loop below stops the voices that still play, which is how disabling
    // a track silences it.
    if (instance->m_paused != 0 || instance->m_finished != 0 || !SequenceTrack_IsEnabled(track)) current = -1;

    const auto* keys = static_cast<CKeyFrameStoreBase*>(store);
    // All the keys are visited, not just the current one, because a voice whose key the head has
    // left is stopped here.
    for (int32_t k = 0; k < keys->m_count; ++k) {
        CKeyframeBase* keyframe = keys->m_pKeyframes[k];
        if (keyframe == nullptr || keyframe->m_pChannels == nullptr) continue;
        // The entry's path is the track's path, then the keyframe, then its channel data. Pushes
        // and pops must pair up, so the null tests come before the push they guard; one entry left
        // over would make the later lookups miss.
        SequencePath_Push(keyframe);
        keyframe->m_pChannels->ForEach([&](int32_t, CTrackKeyBase* data) {
            if (data == nullptr) return;
            SequencePath_Push(data);
            // The path stack itself is the key: no copy is made to look it up.
            const SequencePathKey view{g_SequencePath.count, g_SequencePath.entries};
            // Entries are only looked up here, not made, so a key channel without one stays
            // silent.
            SequenceAudioEntry* entry = instance->m_pAudioMap->Find(view);
            if (entry != nullptr) {
                if (k == current)
                    StepCurrent(step, *entry, keyframe, static_cast<CAudioTrackKey*>(data));
                else if (entry->voice != -1)
                    StopVoice(*entry, step.track->m_pBusStruct);
            }
            SequencePath_Pop();
        });
        SequencePath_Pop();
    }
}

void SequenceAudioEffectTrack_Apply(CSequenceBaseTrack* parent, CSequenceParameterTrack* track, float head,
                                    float length, bool skip)
{
    // The casts below are unchecked and rest on these two type tests.
    if (parent == nullptr || track == nullptr || parent->m_type != TRACK_AUDIO || track->m_type != TRACK_AUDIO_EFFECT)
        return;
    auto* audio = static_cast<CSequenceAudioTrack*>(parent);
    auto* effectTrack = static_cast<CSequenceAudioEffectTrack*>(track);
    const bool bus = track->m_subType == kBusSubType;
    OVObjectBase* holder = nullptr;
    if (bus) {
        holder = EnsureBus(audio);
    } else {
        // Sub type 37 gives index 2 and so effect type 1, the delay. A sub type outside the table
        // leaves the track alone.
        const int32_t index = track->m_subType - kFirstEffectSubType;
        if (index < 0 || index >= kEffectSubTypeCount) return;
        if (effectTrack->m_pEffectStruct == nullptr) {
            OVObjectBase* effect =
                Hooks().effectCreate != nullptr ? Hooks().effectCreate(kEffectTypes[index]) : nullptr;
            if (effect == nullptr) return;
            effectTrack->m_pEffectStruct = effect;
            GC_WriteBarrier(effectTrack, effect);
            // The new effect goes into the highest free slot at once; AssertBusSlots sets the list
            // order when a voice is next stepped. If all slots are taken, the effect still belongs
            // to the track and still receives its values.
            if (OVObjectBase* onto = EnsureBus(audio)) {
                int32_t slot = kSequenceAudioBusSlots - 1;
                while (slot >= 0 && BusEffect(onto, slot) != nullptr) --slot;
                if (slot >= 0)
                    SetBusEffect(onto, slot, effect);
                else
                    Error_Show(
                        "Failed to push effect to bus. Audio tracks cannot hold more than %d audio effect tracks\n",
                        kSequenceAudioBusSlots);
            }
        }
        holder = effectTrack->m_pEffectStruct;
    }
    // The skip test comes after the effect is made, so an overridden track has its effect on the
    // bus all the same; only the values are left as they are.
    if (holder == nullptr || skip || Hooks().parameterCount == nullptr || Hooks().getParameter == nullptr ||
        Hooks().setParameter == nullptr)
        return;
    // The values may come from another track, while the effect or bus they are written to stays
    // that of the track passed in.
    CSequenceParameterTrack* source = SequenceParameterTrack_LinkTarget(track);
    const int32_t count = Hooks().parameterCount(holder, bus);
    for (int32_t i = 0; i < count; ++i) {
        // A channel without data keeps the current value.
        float value = Hooks().getParameter(holder, bus, i);
        // A false result needs no test, because GetValue then leaves the value just read from the
        // holder, and that is written back.
        source->GetValue(i, head, length, &value);
        Hooks().setParameter(holder, bus, i, value);
    }
}

void SequenceInstance_PauseAudio(CSequenceInstance* instance)
{
    if (instance == nullptr || instance->m_paused != 0) return;
    instance->m_paused = 1;
    instance->m_pAudioMap->ForEach([](const SequencePathKey&, const SequenceAudioEntry& entry) {
        if (entry.voice == -1 || Hooks().pauseSound == nullptr) return;
        // A voice already reported as paused is not paused twice. Without the isPaused hook the
        // voice is paused unasked.
        if (Hooks().isPaused == nullptr || !Hooks().isPaused(entry.voice)) Hooks().pauseSound(entry.voice);
    });
    SequenceInstance_ReleaseDrivenInstances(instance);
}

void SequenceInstance_ResumeAudio(CSequenceInstance* instance)
{
    if (instance == nullptr || instance->m_paused == 0) return;
    // Clearing the flag also lets SequenceAudioTrack_Evaluate find a current key again.
    instance->m_paused = 0;
    instance->m_pAudioMap->ForEach([](const SequencePathKey&, const SequenceAudioEntry& entry) {
        if (entry.voice == -1 || Hooks().isPaused == nullptr || Hooks().resumeSound == nullptr) return;
        // Only a voice reported as paused is resumed, so both hooks are needed here, unlike when
        // pausing.
        if (Hooks().isPaused(entry.voice)) Hooks().resumeSound(entry.voice);
    });
}

void SequenceInstance_ReleaseAudio(CSequenceInstance* instance)
{
    if (instance == nullptr || instance->m_pAudioMap == nullptr) return;
    instance->m_pAudioMap->ForEach([](const SequencePathKey&, SequenceAudioEntry& entry) {
        // The voice is stopped before the emitter it plays on is freed.
        if (entry.voice != -1 && g_SequenceServiceHooks.stopSound != nullptr)
            g_SequenceServiceHooks.stopSound(entry.voice);
        // Resetting the ids keeps a second release, or a later step, from reaching for a voice or
        // emitter that is gone.
        entry.voice = -1;
        if (KeyEmitterExists(entry.emitter) && g_SequenceServiceHooks.emitterFree != nullptr)
            g_SequenceServiceHooks.emitterFree(entry.emitter);
        entry.emitter = -1;
    });
}

// On its own early returns this leaves both outputs unwritten, so the caller has to set its
// defaults first, as LookupEffectParameter does. It only reads the bus and the effect; until
// EnsureBus or SequenceAudioEffectTrack_Apply has made them there is no row.
bool AudioEffectTrack_ParameterRow(const CSequenceParameterTrack* track, int32_t channel, float* defaultValue,
                                   bool* integer)
{
    if (track == nullptr || track->m_type != TRACK_AUDIO_EFFECT || g_SequenceServiceHooks.effectParameterRow == nullptr)
        return false;
    const bool bus = track->m_subType == kBusSubType;
    OVObjectBase* holder = nullptr;
    if (bus) {
        const CSequenceBaseTrack* parent = track->m_pParent;
        // The parent's type is tested before the unchecked cast, since only an audio track has a
        // bus to read.
        if (parent == nullptr || parent->m_type != TRACK_AUDIO) return false;
        holder = static_cast<const CSequenceAudioTrack*>(parent)->m_pBusStruct;
    } else {
        holder = static_cast<const CSequenceAudioEffectTrack*>(track)->m_pEffectStruct;
    }
    if (holder == nullptr) return false;
    return g_SequenceServiceHooks.effectParameterRow(holder, bus, channel, defaultValue, integer);
}
