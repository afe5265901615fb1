// The playback built-ins of sequence elements, through the element's
// sequence instance; a missing element, one of another kind and one whose
// instance does not exist (its room has not started) are all silent misses.
#include "runner/core/object/object_base.h"
#include "runner/room/layer.h"
#include "runner/room/layer/layer_builtins_internal.h"
#include "runner/room/layer/layer_element_builtins.h"
#include "runner/room/room.h"
#include "runner/script/argument_getters.h"
#include "runner/sequence/sequence_audio_tracks.h"
#include "runner/sequence/sequence_element_builtins.h"
#include "runner/sequence/sequence_objects.h"
#include "runner/sequence/sequence_playback.h"

namespace {

// Bit 48 of changedMask, which is why the mask and this constant have to be 64 bits wide.
constexpr uint64_t kMarkHeadPosition = 0x1000000000000ull;

// The instance is set only together with the element, while the element can be there alone.
// Testing the instance is therefore enough before using either.
struct Target {
    CLayerSequenceElement* element;
    CSequenceInstance* instance;
};

// The element's instance once the count is right; the result holds the
// first default.
Target Find(RValue& result, int32_t argc, const RValue* args, int32_t wanted, double firstDefault = -1.0,
            const char* countText = nullptr)
{
    // Set before any check, so each early return already leaves an answer for the script.
    RValue_AssignReal(&result, firstDefault);
    if (!LayerArgs_Count(argc, wanted, countText)) return {};
    auto* element = static_cast<CLayerSequenceElement*>(
        LayerBuiltin_FindElement(Layer_GetTargetRoom(), args, 0, LAYER_ELEMENT_SEQUENCE));
    if (element == nullptr) return {};
    return {element, SequenceManager::GetInstance(element->sequenceInstance)};
}

void SetObject(RValue& result, OVObjectBase* object)
{
    // Find has already put a number in the result, so that value is released before the object is
    // set up in its place.
    RValue_Release(&result);
    RValue_InitObject(&result, object);
}

}  // namespace

#define BUILTIN(name) void name(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)

BUILTIN(F_LayerSequenceGetInstance)
{
    const Target t = Find(result, argc, args, 1, -1.0, "layer_sequence_get_sequence() - wrong number of arguments");
    // The script gets the instance object itself, not its index.
    if (t.instance != nullptr) SetObject(result, t.instance);
}

BUILTIN(F_LayerSequenceGetSequence)
{
    const Target t = Find(result, argc, args, 1);
    // The sequence is taken from the instance, not from the element's seq_id, so an element that
    // has no instance yet answers -1 although it knows its sequence.
    if (t.instance == nullptr) return;
    if (CSequence* sequence = SequenceManager::GetSequence(t.instance->m_sequenceIndex)) SetObject(result, sequence);
}

BUILTIN(F_LayerSequenceGetLength)
{
    const Target t = Find(result, argc, args, 1);
    if (t.instance == nullptr) return;
    if (const CSequence* sequence = SequenceManager::GetSequence(t.instance->m_sequenceIndex))
        RValue_AssignReal(&result, sequence->m_length);
}

BUILTIN(F_LayerSequenceGetHeadPos)
{
    const Target t = Find(result, argc, args, 1);
    if (t.instance != nullptr) RValue_AssignReal(&result, t.instance->m_headPosition);
}

// Kept within [0, length]; both heads move, and the element is marked so
// that its next update evaluates the new position.
BUILTIN(F_LayerSequenceHeadPos)
{
    const Target t = Find(result, argc, args, 2);
    if (t.instance == nullptr) return;
    float position = Arg_GetFloat(args, 1);
    // Written as a negated test so that NaN, which fails every comparison, also becomes 0.
    if (!(position > 0.0f)) position = 0.0f;
    // With a length of 60, a position of 75 becomes 60, and 60 itself is allowed. If the sequence
    // is gone there is no upper limit.
    if (const CSequence* sequence = SequenceManager::GetSequence(t.instance->m_sequenceIndex))
        if (!(sequence->m_length > position)) position = sequence->m_length;
    // Both heads must match before the call is dropped: with the head at 10 and the previous head
    // at 9, setting 10 still moves the previous head and marks the element.
    if (t.instance->m_headPosition == position && t.instance->m_previousHeadPosition == position) return;
    t.instance->m_headPosition = position;
    t.instance->m_previousHeadPosition = position;
    t.element->changedMask |= kMarkHeadPosition;
}

BUILTIN(F_LayerSequenceGetHeadDir)
{
    // A miss answers 1, the forward direction, where the other getters here answer -1.
    const Target t = Find(result, argc, args, 1, 1.0);
    if (t.instance != nullptr) RValue_AssignReal(&result, t.instance->m_headDirection);
}

BUILTIN(F_LayerSequenceHeadDir)
{
    const Target t = Find(result, argc, args, 2);
    if (t.instance == nullptr) return;
    const float direction = Arg_GetFloat(args, 1);
    // Only the sign is used: 2.5 gives 1 and -0.2 gives -1. Zero or NaN passes neither test and
    // leaves the direction as it was.
    if (direction > 0.0f) t.instance->m_headDirection = 1.0f;
    if (direction < 0.0f) t.instance->m_headDirection = -1.0f;
}

BUILTIN(F_LayerSequenceGetSpeedScale)
{
    const Target t = Find(result, argc, args, 1);
    if (t.instance != nullptr) RValue_AssignReal(&result, t.instance->m_speedScale);
}

BUILTIN(F_LayerSequenceSpeedScale)
{
    const Target t = Find(result, argc, args, 2);
    // Stored as given, with no limits; zero and negative values are accepted.
    if (t.instance != nullptr) t.instance->m_speedScale = Arg_GetFloat(args, 1);
}

BUILTIN(F_LayerSequenceIsPaused)
{
    const Target t = Find(result, argc, args, 1);
    // Gives exactly 1 or 0 for an instance, so the -1 of a miss stays distinct from both.
    if (t.instance != nullptr) RValue_AssignReal(&result, t.instance->m_paused != 0 ? 1.0 : 0.0);
}

BUILTIN(F_LayerSequenceIsFinished)
{
    const Target t = Find(result, argc, args, 1);
    if (t.instance != nullptr) RValue_AssignReal(&result, t.instance->m_finished != 0 ? 1.0 : 0.0);
}

// A paused instance pauses its voices and lets go of the instances it
// drives; the next evaluation after it plays on takes them again.
BUILTIN(F_LayerSequencePause)
{
    const Target t = Find(result, argc, args, 1);
    SequenceInstance_PauseAudio(t.instance);
}

// Resumes, and restarts a finished instance from the end it plays away from.
BUILTIN(F_LayerSequencePlay)
{
    const Target t = Find(result, argc, args, 1);
    CSequenceInstance* instance = t.instance;
    if (instance == nullptr) return;
    SequenceInstance_ResumeAudio(instance);
    // An instance that has not finished goes on from where its head stands; only a finished one is
    // moved.
    if (instance->m_finished == 0) return;
    // Playing backwards restarts one short of the length, so a length of 60 starts at 59; playing
    // forwards restarts at 0. If the sequence is gone the heads stay put, but the instance still
    // stops being finished.
    if (instance->m_headDirection < 0.0f) {
        if (const CSequence* sequence = SequenceManager::GetSequence(instance->m_sequenceIndex)) {
            instance->m_headPosition = sequence->m_length - 1.0f;
            instance->m_previousHeadPosition = instance->m_headPosition;
        }
    } else {
        instance->m_headPosition = 0.0f;
        instance->m_previousHeadPosition = 0.0f;
    }
    instance->m_finished = 0;
}

BUILTIN(F_SequenceInstanceExists)
{
    // The answer is a true bool here, and a miss is false instead of -1.
    RValue_AssignBool(&result, false);
    if (!LayerArgs_Count(argc, 1)) return;
    const int32_t sequence = Arg_GetInt32(args, 0);
    CRoom* room = Layer_GetTargetRoom();
    if (room == nullptr) return;
    for (const int32_t id : room->m_SequenceElementIds) {
        const CLayerElementBase* element = Room_GetElementById(room, id);
        // An id in the room's list may no longer lead to an element, or may lead to one of another
        // kind; both are passed over.
        if (element == nullptr || element->type != LAYER_ELEMENT_SEQUENCE) continue;
        // Compares what the element refers to, without asking whether its instance exists, so an
        // element that has not started playing counts too. The first match settles it.
        if (static_cast<const CLayerSequenceElement*>(element)->seq_id == sequence) {
            RValue_AssignBool(&result, true);
            return;
        }
    }
}
