// Sequence instances: made and destroyed in the manager's table, started on
// their first update, their heads advanced by the playback speed and wrapped
// by the playback mode, and their tracks evaluated with the element's matrix.
#include "runner/sequence/sequence_playback.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "runner/core/gc/gc.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/timing.h"
#include "runner/gfx/matrices.h"
#include "runner/instance/instance.h"
#include "runner/instance/instance_commands.h"
#include "runner/room/layer.h"
#include "runner/sequence/sequence_evaluate.h"
#include "runner/sequence/sequence_events.h"
#include "runner/sequence/sequence_objects.h"
#include "runner/sequence/sequence_track.h"

SequenceServiceHooks g_SequenceServiceHooks;
SequencePendingList<SequenceMessageEntry> g_SequenceMessages;
SequencePendingList<SequenceMomentEntry> g_SequenceMoments;

namespace {

// Both flags go together when an instance is cut loose for good in DestroyInstance;
// SequenceInstance_ReleaseDrivenInstances clears just the first of them.
constexpr uint32_t kDrivenFlags = INSTANCE_IN_SEQUENCE | INSTANCE_SEQUENCE_CONTROLLED;

// With no hook set every emitter counts as missing, so PrepareChannel stores no entry and
// DestroyInstance passes over those it finds.
bool EmitterExists(int32_t emitter)
{
    return g_SequenceServiceHooks.emitterExists != nullptr && g_SequenceServiceHooks.emitterExists(emitter);
}

// The voice is passed on unchecked, so the -1 of an entry that is not playing reaches the hook as
// well.
void StopSound(int32_t voice)
{
    if (g_SequenceServiceHooks.stopSound != nullptr) g_SequenceServiceHooks.stopSound(voice);
}

template <typename Entry>
void PendingFree(SequencePendingList<Entry>& list)
{
    MM_Free(list.entries);
    // Back to null with count and capacity 0, so that the next append allocates afresh from
    // capacity 1 instead of writing into the freed block.
    list = SequencePendingList<Entry>{};
}

// Walks each filled channel of every key of a track's store (with
// `followLink`, of the store its links lead to, as the track plays it) with
// the key and the channel data pushed on the path stack.
template <typename Key, typename Visit>
void ForEachChannel(CSequenceBaseTrack* track, Visit&& visit, bool followLink = false)
{
    IKeyframeStore* store = followLink ? track->ResolveKeyframeStore() : track->GetKeyframeStore();
    if (store == nullptr) return;
    auto* keys = static_cast<CKeyFrameStoreBase*>(store);
    for (int32_t k = 0; k < keys->m_count; ++k) {
        CKeyframeBase* keyframe = keys->m_pKeyframes[k];
        if (keyframe == nullptr || keyframe->m_pChannels == nullptr) continue;
        // The path is what SequencePathKey_FromPath turns into a map key, so each push needs its
        // pop on every way out. An early return inside `visit` is fine, since the pops stand after
        // the call.
        SequencePath_Push(keyframe);
        keyframe->m_pChannels->ForEach([&visit](int32_t, CTrackKeyBase* data) {
            if (data == nullptr) return;
            SequencePath_Push(data);
            // The cast is not checked: the caller must have tested the track's type before it
            // names Key.
            visit(static_cast<Key*>(data));
            SequencePath_Pop();
        });
        SequencePath_Pop();
    }
}

// The sequences the keys of a sequence track nest, each pushed while visited;
// one already on the path (a sequence nesting itself) is skipped.
template <typename Visit>
void ForEachNestedSequence(CSequenceBaseTrack* track, Visit&& visit)
{
    ForEachChannel<CSequenceTrackKey>(track, [&visit](CSequenceTrackKey* data) {
        if (data->m_sequenceIndex == -1) return;
        CSequence* nested = SequenceManager::GetSequence(data->m_sequenceIndex);
        // Without this test a sequence A that nests B, which nests A again, would recurse without
        // end. Two keys side by side that nest the same sequence are both visited, because it is
        // popped after the first.
        if (nested == nullptr || SequencePath_Contains(nested)) return;
        SequencePath_Push(nested);
        visit(nested);
        SequencePath_Pop();
    });
}

CInstance* MakeDrivenInstance(CSequenceInstance* instance, int32_t objectIndex, int32_t layerId)
{
    if (layerId == -1) return Command_CreateInstanceDepth(objectIndex, 0.0f, 0.0f, 0, instance, nullptr);
    return Command_CreateInstanceLayer(objectIndex, 0.0f, 0.0f, layerId, instance, nullptr);
}

// Handles one instance key channel in one of two ways. When the filter matches, the map entry is
// written over with the replacement; otherwise this is a start, and the instance is made if the
// entry does not name one yet. The start passes filter -1, which can never match, since a channel
// with object index -1 has already returned. Every path that does not give the key to Insert has
// to release it.
void BindChannel(CSequenceInstance* instance, CInstanceTrackKey* data, int32_t filter, int32_t replacement,
                 int32_t layerId)
{
    if (data->m_objectIndex == -1) return;
    SequencePathKey key;
    SequencePathKey_FromPath(&key);
    SequenceInstanceEntry* entry = instance->m_pInstanceMap->Find(key);
    if (filter == -3 || filter == data->m_objectIndex) {
        // An override: the entry names what the next start (or the current one) uses.
        SequenceInstanceEntry replaced{data, -1, -1, 1};
        // A replacement of 12 gives an entry with object index 12 and no instance, made at the
        // next start and owned by the sequence. One of 100003 gives an entry that names that
        // instance at once, with owned 0, so the sequence never destroys it.
        if (replacement <= 9999)
            replaced.objectIndex = replacement;
        else
            replaced = SequenceInstanceEntry{data, -1, replacement, 0};
        if (entry != nullptr) {
            // Only an instance the sequence made itself is destroyed here; one handed in by an
            // earlier override lives on.
            if (entry->owned != 0 && entry->instanceId >= 0) {
                CInstance* owned = Instance_FindById(entry->instanceId);
                if (owned != nullptr) Instance_DestroyWithEvents(owned);
            }
            *entry = replaced;
            SequencePathKey::Release(&key);
            return;
        }
        instance->m_pInstanceMap->Insert(key, replaced);
        return;
    }
    // With no entry the key's own object is made. An entry with an object index but no instance is
    // an override waiting for the start. Any other entry already names its instance and is left
    // alone, so binding again makes no second one.
    if (entry == nullptr) {
        CInstance* made = MakeDrivenInstance(instance, data->m_objectIndex, layerId);
        if (made != nullptr) {
            instance->m_pInstanceMap->Insert(key, SequenceInstanceEntry{data, -1, made->i_id, 1});
            GC_WriteBarrier(instance, made);
            return;
        }
    } else if (entry->objectIndex >= 0 && entry->instanceId == -1) {
        // An override made before the start.
        CInstance* made = MakeDrivenInstance(instance, entry->objectIndex, layerId);
        // The creation may have grown the map: look the entry up again.
        entry = instance->m_pInstanceMap->Find(key);
        if (made != nullptr && entry != nullptr) entry->instanceId = made->i_id;
    }
    SequencePathKey::Release(&key);
}

// Gives the channel at the current path its emitter, unless the map already holds one there. The
// entry starts with voice -1, as nothing plays yet. If no valid emitter comes back nothing is
// inserted, and the key is released here.
void PrepareChannel(CSequenceInstance* instance, CAudioTrackKey* data)
{
    if (data->m_soundIndex == -1) return;
    SequencePathKey key;
    SequencePathKey_FromPath(&key);
    if (instance->m_pAudioMap->Find(key) == nullptr && g_SequenceServiceHooks.emitterCreate != nullptr) {
        const int32_t emitter = g_SequenceServiceHooks.emitterCreate();
        if (EmitterExists(emitter)) {
            instance->m_pAudioMap->Insert(key, SequenceAudioEntry{-1, 1, emitter});
            return;
        }
    }
    SequencePathKey::Release(&key);
}

// Appends the keys of each reported range, walked from its start to its end.
template <typename Append>
void AppendCrossed(CKeyFrameStoreBase* store, const CSequence* sequence, const CSequenceInstance* instance,
                   double fps, Append&& append)
{
    if (store == nullptr || store->m_count == 0) return;
    float rate = sequence->m_playbackSpeed;
    // Speed type 0 counts frames per second, so it is divided by the game speed: 30 at 60 fps
    // moves the head 0.5 a step. Any other type is already an amount per step.
    if (sequence->m_playbackSpeedType == 0) rate = static_cast<float>(static_cast<double>(rate) / fps);
    if (instance->m_speedScale != 0.0f) rate *= instance->m_speedScale;
    float direction = instance->m_headDirection;
    // The range search gets a positive rate, with the sign moved into the direction: a rate of -2
    // going forwards becomes a rate of 2 going backwards.
    if (rate < 0.0f) {
        direction = -direction;
        rate = -rate;
    }
    int32_t first[2] = {-1, -1};
    int32_t last[2] = {-1, -1};
    if (!store->GetKeyframeRanges(sequence->m_playbackMode, 1.0f / rate, sequence->m_length,
                                  instance->m_previousHeadPosition, instance->m_headPosition, direction, first, last,
                                  1, instance->m_wrappedThisStep))
        return;
    // There can be two ranges, the second being present when its first index is not -1. The first
    // one may be empty on its own, hence the separate test in the loop.
    const int32_t ranges = first[1] != -1 ? 2 : 1;
    for (int32_t r = 0; r < ranges; ++r) {
        if (first[r] == -1) continue;
        // A range may run downwards: first 5 and last 3 append keys 5, 4 and 3, in that order. The
        // end test stands after the append, so the last key is included and a range of one key
        // works.
        const int32_t step = first[r] <= last[r] ? 1 : -1;
        for (int32_t i = first[r];; i += step) {
            if (i >= 0 && i < store->m_count) append(store->m_pKeyframes[i]);
            if (i == last[r]) break;
        }
    }
}

// The sequence goes on the path before its tracks are walked, so that it is part of every map key
// and a nested copy of it is recognised. The instance counts as started even if its sequence is
// not found, so the start is not tried again.
void StartInstance(CSequenceInstance* instance, CLayerSequenceElement* element)
{
    CSequence* sequence = SequenceManager::GetSequence(instance->m_sequenceIndex);
    if (sequence != nullptr) {
        SequencePath_Push(sequence);
        const int32_t layerId = element->layer != nullptr ? element->layer->id : -1;
        SequenceInstance_BindInstanceTracks(instance, sequence->m_pFirstTrack, -1, -1, layerId);
        SequenceInstance_PrepareAudioEmitters(instance, sequence->m_pFirstTrack);
        SequencePath_Pop();
    }
    instance->m_started = 1;
}

// The instances it drives are released and its voices stopped, their
// emitters' buses returned to the main bus.
void FinishInstance(CSequenceInstance* instance)
{
    SequenceInstance_ReleaseDrivenInstances(instance);
    instance->m_pAudioMap->ForEach([](const SequencePathKey&, SequenceAudioEntry& entry) {
        // Only the voice is reset. The emitter stays in the entry until DestroyInstance frees it.
        StopSound(entry.voice);
        if (g_SequenceServiceHooks.clearEmitterBus != nullptr) g_SequenceServiceHooks.clearEmitterBus(entry.emitter);
        entry.voice = -1;
    });
}

}  // namespace

// Frees the arrays alone; the keys and instances that the entries point to belong to others.
void SequencePending_Free()
{
    PendingFree(g_SequenceMessages);
    PendingFree(g_SequenceMoments);
    PendingFree(g_SequenceSpriteMessages);
}

CSequenceInstance* SequenceManager::CreateInstance() { return AddInstance(new CSequenceInstance()); }

void SequenceManager::DestroyInstance(CSequenceInstance* instance)
{
    if (instance == nullptr) return;
    // Destroy events may run game code: the ids are gathered first.
    std::vector<std::pair<int32_t, bool>> driven;
    instance->m_pInstanceMap->ForEach([&driven](const SequencePathKey&, SequenceInstanceEntry& entry) {
        if (entry.instanceId >= 0) driven.emplace_back(entry.instanceId, entry.owned != 0);
        // Cleared before any destroy event runs, so game code that reaches this map no longer
        // finds the instances about to go.
        entry.instanceId = -1;
    });
    for (const auto& [id, owned] : driven) {
        // Looked up by id again, because the destroy event of an earlier one may have removed this
        // instance too.
        CInstance* live = Instance_FindById(id);
        if (live == nullptr) continue;
        // The flags and the link are taken off before the destroy events run. Instances that are
        // not owned merely lose them and live on in the room.
        live->m_Instflags &= ~kDrivenFlags;
        live->m_pSequenceInstance = nullptr;
        if (owned) Instance_DestroyWithEvents(live);
    }
    instance->m_pAudioMap->ForEach([](const SequencePathKey&, SequenceAudioEntry& entry) {
        if (!EmitterExists(entry.emitter)) return;
        StopSound(entry.voice);
        if (g_SequenceServiceHooks.emitterFree != nullptr) g_SequenceServiceHooks.emitterFree(entry.emitter);
        entry.voice = -1;
        entry.emitter = -1;
    });
    instance->m_pParticleSystemMap->ForEach([](int32_t, int32_t system) {
        if (system != -1 && g_SequenceServiceHooks.destroyParticleSystem != nullptr)
            g_SequenceServiceHooks.destroyParticleSystem(system);
    });
    instance->m_pParticleSystemMap->Clear();
    // The particle sources are the keys' own data: the map only names them.
    instance->m_pParticleSourceMap->Clear();
    // This comes last, since everything above still reads the instance's maps.
    RemoveInstance(instance);
}

void SequenceInstance_ReleaseDrivenInstances(CSequenceInstance* instance)
{
    // Control stays with the sequence: an instance it draws is still not
    // drawn by the room.
    instance->m_pInstanceMap->ForEach([](const SequencePathKey&, const SequenceInstanceEntry& entry) {
        // The entry keeps its id, so that DestroyInstance can still find the instance later and
        // destroy it if it is owned.
        CInstance* live = entry.instanceId >= 0 ? Instance_FindById(entry.instanceId) : nullptr;
        if (live == nullptr) return;
        live->m_Instflags &= ~INSTANCE_IN_SEQUENCE;
        live->m_pSequenceInstance = nullptr;
    });
}

void Sequence_WrapHeadPosition(const CSequence* sequence, float* head, float* direction, bool* finished,
                               bool* wrapped)
{
    *finished = false;
    const float length = sequence->m_length;
    switch (sequence->m_playbackMode) {
    case SEQUENCE_PLAY_ONCE:
        // Standing at an end does not finish by itself; the direction must also lead out. With
        // length 60, a head at 0 going forwards plays on, while one at 61 is set to 60 and
        // finishes.
        if (*head <= 0.0f) {
            *head = 0.0f;
            if (*direction < 0.0f) *finished = true;
        } else if (*head >= length) {
            *head = length;
            if (*direction > 0.0f) *finished = true;
        }
        if (*finished) *wrapped = true;
        return;
    case SEQUENCE_LOOP:
        // Without a length the head stays where it is, yet counts as wrapped.
        if (*head < 0.0f || *head >= length) {
            *head = Sequence_WrapFloat(*head, length);
            *wrapped = true;
        }
        return;
    case SEQUENCE_PING_PONG: {
        if (*head >= 0.0f && *head < length) return;
        // Folds the head back by the number of whole lengths it has covered. With length 60, a
        // head at 70 has r = 10 and one bounce, which is odd, so it goes to 50 and runs backwards.
        // At 130 there are two bounces, giving 10 forwards; at -10 there are none, which also
        // gives 10 forwards.
        const float h = std::fabs(*head);
        const float r = Sequence_WrapFloat(h, length);
        // Without a length the count of bounces is no number (h / 0), and no
        // odd one: the head goes on forwards from where it stands.
        const double bounces = std::trunc(static_cast<double>(h) / length);
        if (std::fabs(std::fmod(bounces, 2.0)) == 1.0) {
            *head = length - r;
            *direction = -1.0f;
        } else {
            *head = r;
            *direction = 1.0f;
        }
        *wrapped = true;
        return;
    }
    default: return;
    }
}

void Sequence_ElementMatrix(const CLayerSequenceElement* element, const CSequence* sequence, float out[16])
{
    // SequenceTrack_BuildTransform multiplies onto what the matrix already holds, so it has to be
    // the identity first, and the early return below hands back just that.
    Matrix_Identity(out);
    const float layerX = element->layer != nullptr ? element->layer->xoffset : 0.0f;
    const float layerY = element->layer != nullptr ? element->layer->yoffset : 0.0f;
    if (sequence->m_xOrigin == 0.0f && sequence->m_yOrigin == 0.0f && element->x == 0.0f && element->y == 0.0f &&
        element->image_angle == 0.0f && element->image_xscale == 1.0f && element->image_yscale == 1.0f &&
        layerX == 0.0f && layerY == 0.0f)
        return;
    SequenceTrack_BuildTransform(out, layerX + element->x, layerY + element->y, element->image_xscale,
                                 element->image_yscale, element->image_angle, sequence->m_xOrigin,
                                 sequence->m_yOrigin);
}

void SequenceInstance_BindInstanceTracks(CSequenceInstance* instance, CSequenceBaseTrack* track, int32_t filter,
                                         int32_t replacement, int32_t layerId)
{
    // Recursion goes down through sub-tracks and nested sequences, while the loop takes the
    // siblings. The path grows as sequence, track, key, channel data, nested sequence and so on,
    // which gives the same object used in two places two separate entries. The caller must have
    // pushed the owning sequence.
    for (; track != nullptr; track = track->m_pNext) {
        SequencePath_Push(track);
        if (track->m_type == TRACK_INSTANCE)
            ForEachChannel<CInstanceTrackKey>(track, [&](CInstanceTrackKey* data) {
                BindChannel(instance, data, filter, replacement, layerId);
            });
        else if (track->m_type == TRACK_SEQUENCE)
            ForEachNestedSequence(track, [&](CSequence* nested) {
                SequenceInstance_BindInstanceTracks(instance, nested->m_pFirstTrack, filter, replacement, layerId);
            });
        SequenceInstance_BindInstanceTracks(instance, track->m_pFirstSubTrack, filter, replacement, layerId);
        SequencePath_Pop();
    }
}

void SequenceInstance_PrepareAudioEmitters(CSequenceInstance* instance, CSequenceBaseTrack* track)
{
    for (; track != nullptr; track = track->m_pNext) {
        SequencePath_Push(track);
        // Unlike instance tracks, audio tracks follow their links to the store they really play.
        // The path still holds the linking track itself, so two tracks that share one store get an
        // emitter each.
        if (track->m_type == TRACK_AUDIO)
            ForEachChannel<CAudioTrackKey>(
                track, [instance](CAudioTrackKey* data) { PrepareChannel(instance, data); }, true);
        else if (track->m_type == TRACK_SEQUENCE)
            ForEachNestedSequence(track, [instance](CSequence* nested) {
                SequenceInstance_PrepareAudioEmitters(instance, nested->m_pFirstTrack);
            });
        SequenceInstance_PrepareAudioEmitters(instance, track->m_pFirstSubTrack);
        SequencePath_Pop();
    }
}

void SequenceManager::UpdateInstance(CLayerSequenceElement* element, bool fromDrawing)
{
    if (element == nullptr) return;
    CSequenceInstance* instance = GetInstance(element->sequenceInstance);
    if (instance == nullptr) return;
    // Read once, before the start and the evaluation, so that moving the head and queuing the
    // events below agree even if game code pauses the instance in between.
    const bool moving = instance->m_paused == 0 && instance->m_finished == 0;
    // An unchanged element is skipped when drawing, when finished, or when paused after its start.
    // An instance paused before its first update still gets through once: it is started and
    // evaluated, but its head does not move.
    if (element->changedMask == 0 &&
        (fromDrawing || !((instance->m_paused == 0 || instance->m_started == 0) && instance->m_finished == 0)))
        return;
    // The game speed as the clock gives it: the rate is worked out in double.
    const double fps = GameClock_GetFPS(&g_GameClock);
    instance->m_wrappedThisStep = 0;
    if (instance->m_started == 0) StartInstance(instance, element);
    CSequence* sequence = GetSequence(instance->m_sequenceIndex);
    if (sequence == nullptr) return;
    SequencePath_Push(sequence);
    // Taken on every pass, so an update that does not move the head evaluates with both positions
    // equal unless the wrap below changes it.
    instance->m_previousHeadPosition = instance->m_headPosition;
    if (!fromDrawing && moving) {
        float rate = sequence->m_playbackSpeed;
        if (sequence->m_playbackSpeedType == 0) rate = static_cast<float>(static_cast<double>(rate) / fps);
        // With speed 30 at 60 fps, scale 2 and direction -1, the head moves by 2 * -1 * 0.5 = -1
        // frame.
        instance->m_headPosition += instance->m_speedScale * instance->m_headDirection * rate;
    }
    bool finished = false;
    bool wrapped = false;
    // Runs even when the head was not moved, so a position set from elsewhere is brought into
    // range before the tracks see it.
    Sequence_WrapHeadPosition(sequence, &instance->m_headPosition, &instance->m_headDirection, &finished, &wrapped);
    instance->m_wrappedThisStep = wrapped ? 1 : 0;

    float matrix[16];
    Sequence_ElementMatrix(element, sequence, matrix);
    EvaluateTrackList(element, sequence, instance, &instance->m_pEvalRoot, instance, matrix, nullptr,
                      sequence->m_pFirstTrack, instance->m_headPosition, instance->m_previousHeadPosition,
                      instance->m_headDirection, false);

    // Events are queued only on a step that could move the head; otherwise a drawing pass would
    // queue the same keys a second time. The ranges use the wrapped head and the wrap flag, so
    // this must follow the wrap above.
    if (!fromDrawing && moving) {
        AppendCrossed(sequence->m_pMessageEventKeyframes, sequence, instance, fps, [element](CKeyframeBase* key) {
            SequencePending_Append(g_SequenceMessages, SequenceMessageEntry{key, element->id});
        });
        AppendCrossed(sequence->m_pMomentKeyframes, sequence, instance, fps, [instance](CKeyframeBase* key) {
            SequencePending_Append(g_SequenceMoments, SequenceMomentEntry{key, instance});
        });
    }
    // Done after the evaluation, so the tracks are applied at the final head position while the
    // driven instances are still linked.
    if (finished) FinishInstance(instance);
    // Worked out anew on each pass: a finished instance whose head has been set back, and whose
    // element is marked as changed, becomes unfinished here and moves again from the next step.
    instance->m_finished = finished ? 1 : 0;
    element->changedMask = 0;
    SequencePath_Pop();
}
