// The properties of sequence instances: the sequence played, the head, the
// speed and volume, the state flags, the top-level evaluation nodes, the room
// element that plays the instance and the maps of the events being delivered.
#include <iterator>

#include "runner/collections/ds_registry.h"
#include "runner/core/console.h"
#include "runner/core/error/error.h"
#include "runner/core/gc/gc.h"
#include "runner/core/object/native_class.h"
#include "runner/core/value/conversions.h"
#include "runner/core/value/value.h"
#include "runner/core/variable_names.h"
#include "runner/instance/events/event_dispatch.h"
#include "runner/room/layer.h"
#include "runner/room/room.h"
#include "runner/sequence/sequence_manager.h"
#include "runner/sequence/sequence_node_properties.h"
#include "runner/sequence/sequence_objects.h"
#include "runner/sequence/sequence_properties.h"
#include "runner/sequence/sequence_property_support.h"

namespace {

// Exposes a running sequence instance to scripts as an object with named properties. The table
// pairs each name with a getter and, where writing is allowed, a setter;
// SequenceInstance_MakeNativeClass attaches it to an instance through one shared prototype
// pointer. Getters read the instance's fields, or global event state for the two event maps, while
// setters clamp or check the value before storing it. The sequence is held as an index and
// resolved through SequenceManager when needed, so code here has to cope with an index that names
// nothing.
OVObjectBase* s_instancePrototype = nullptr;

// The callbacks receive self typed as CInstance, but the object behind it is a sequence instance.
// The cast checks nothing, so these functions belong only on objects of that class.
CSequenceInstance* InstSelf(CInstance* self) { return reinterpret_cast<CSequenceInstance*>(self); }

void InstSetReal(RValue& result, double value)
{
    // The old value is released before it is overwritten, as the result may already hold
    // something.
    RValue_Release(&result);
    RValue_InitReal(&result, value);
}

// A getter of one number the instance holds.
template <double (*Read)(const CSequenceInstance*)>
void InstGetNumber(RValue& result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    // These properties hold a single value, so an array index is refused and the result left
    // untouched. A getter's index is argument 0; a setter's is argument 1, after the value.
    if (SequenceProperty_RefusesIndex(argc, args, 0)) return;
    InstSetReal(result, Read(InstSelf(self)));
}

double InstHeadPosition(const CSequenceInstance* instance) { return instance->m_headPosition; }
double InstHeadDirection(const CSequenceInstance* instance) { return instance->m_headDirection; }
double InstSpeedScale(const CSequenceInstance* instance) { return instance->m_speedScale; }
double InstVolume(const CSequenceInstance* instance) { return instance->m_volume; }
double InstPaused(const CSequenceInstance* instance) { return instance->m_paused != 0 ? 1.0 : 0.0; }
double InstFinished(const CSequenceInstance* instance) { return instance->m_finished != 0 ? 1.0 : 0.0; }
// The instance is ignored: the map belongs to the event being delivered, so every sequence
// instance reads the same one. The same goes for event_data below.
double InstAsyncLoad(const CSequenceInstance*) { return g_AsyncEventCurrentMap; }
double InstEventData(const CSequenceInstance*) { return Event_GetCurrentDataMap(); }

void InstGetSequence(RValue& result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    if (SequenceProperty_RefusesIndex(argc, args, 0)) return;
    const int32_t index = InstSelf(self)->m_sequenceIndex;
    CSequence* sequence = SequenceManager::GetSequence(index);
    RValue_Release(&result);
    // Scripts get the sequence object itself, or the bare index when it no longer names a
    // sequence.
    if (sequence != nullptr)
        RValue_InitObject(&result, sequence);
    else
        RValue_InitReal(&result, index);
}

// Takes a sequence object or a sequence index. A value that names no sequence prints a message and
// leaves the instance unchanged; a successful change does not touch the head positions.
void InstSetSequence(RValue&, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    if (argc < 1 || SequenceProperty_RefusesIndex(argc, args, 1)) return;
    CSequence* sequence = nullptr;
    if (RValue_Kind(&args[0]) == VALUE_OBJECT) {
        if (args[0].obj == nullptr) {
            g_OutputConsole->Output("sequence property - invalid sequence specified\n");
            return;
        }
        // The kind has to be checked before the static_cast below, which would accept any object.
        if (args[0].obj->m_objectKind != OBJECT_KIND_SEQUENCE) {
            g_OutputConsole->Output("sequence property - specified object is not a sequence\n");
            return;
        }
        sequence = static_cast<CSequence*>(args[0].obj);
    } else {
        sequence = SequenceManager::GetSequence(RValue_ToInt32(&args[0]));
        if (sequence == nullptr) {
            g_OutputConsole->Output("sequence property - specified sequence does not exist\n");
            return;
        }
    }
    CSequenceInstance* instance = InstSelf(self);
    instance->m_sequenceIndex = sequence->m_index;
    // Only the index is stored, yet the collector is told that the instance now refers to the
    // sequence.
    GC_WriteBarrier(instance, sequence);
    g_OutputConsole->Output("setting sequence ID %d!!!\n", instance->m_sequenceIndex);
}

// The head moves without crossing keys: the previous head moves with it.
void InstSetHeadPosition(RValue&, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    if (argc < 1 || SequenceProperty_RefusesIndex(argc, args, 1)) return;
    CSequenceInstance* instance = InstSelf(self);
    float head = static_cast<float>(RValue_ToReal(&args[0]));
    // Written as a negated test so that NaN becomes 0 along with negative values.
    if (!(head > 0.0f)) head = 0.0f;
    const CSequence* sequence = SequenceManager::GetSequence(instance->m_sequenceIndex);
    // With length 60, a head of 75 becomes 60. When the sequence cannot be found there is no upper
    // limit.
    if (sequence != nullptr && !(sequence->m_length > head)) head = sequence->m_length;
    instance->m_headPosition = head;
    // Leaving the previous head behind would make the jump look like movement across the keys
    // between.
    instance->m_previousHeadPosition = head;
}

void InstSetHeadDirection(RValue&, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    if (argc < 1 || SequenceProperty_RefusesIndex(argc, args, 1)) return;
    const double direction = RValue_ToReal(&args[0]);
    // Only the sign counts: 0.25 stores 1 and -3 stores -1, while 0 and NaN leave the direction as
    // it was.
    if (direction > 0.0) InstSelf(self)->m_headDirection = 1.0f;
    if (direction < 0.0) InstSelf(self)->m_headDirection = -1.0f;
}

void InstSetSpeedScale(RValue&, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    if (argc < 1 || SequenceProperty_RefusesIndex(argc, args, 1)) return;
    // Stored without limits, so zero and negative scales are kept.
    InstSelf(self)->m_speedScale = static_cast<float>(RValue_ToReal(&args[0]));
}

void InstSetVolume(RValue&, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    if (argc < 1 || SequenceProperty_RefusesIndex(argc, args, 1)) return;
    const float volume = static_cast<float>(RValue_ToReal(&args[0]));
    // Negative values and NaN become 0; there is no upper limit.
    InstSelf(self)->m_volume = volume > 0.0f ? volume : 0.0f;
}

void InstGetActiveTracks(RValue& result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    // Unlike the other getters, this one passes a given index on, so the lookup among the
    // top-level nodes is made by TrackEvalNode_GetList.
    TrackEvalNode_GetList(&result, InstSelf(self)->m_pEvalRoot, SequenceProperty_Index(argc, args, 0));
}

bool InstPlaysInstance(const CLayerElementBase* element, int32_t instanceIndex)
{
    // Null gives false, so a failed lookup can be passed in directly. The type test has to come
    // before the cast, as other kinds of element have no sequenceInstance to read.
    return element != nullptr && element->type == LAYER_ELEMENT_SEQUENCE &&
           static_cast<const CLayerSequenceElement*>(element)->sequenceInstance == instanceIndex;
}

// The cached element id while it still names an element playing the
// instance; otherwise the first such element of the current room, cached.
void InstGetElementId(RValue& result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    if (SequenceProperty_RefusesIndex(argc, args, 0)) return;
    CSequenceInstance* instance = InstSelf(self);
    CRoom* room = g_RunRoom;
    // The cached id is checked against the current room on each read, since the room may have
    // changed or the element may now play another instance.
    if (room != nullptr && instance->m_elementId != -1 &&
        InstPlaysInstance(Room_GetElementById(room, instance->m_elementId), instance->m_index)) {
        InstSetReal(result, instance->m_elementId);
        return;
    }
    // Resetting to -1 also serves the search: the outer loop goes on only while the id is -1,
    // because the break below leaves just the inner loop. If nothing is found, or there is no
    // room, -1 is the result.
    instance->m_elementId = -1;
    if (room != nullptr) {
        for (CLayer* layer = room->m_Layers.first; layer != nullptr && instance->m_elementId == -1;
             layer = layer->next) {
            for (CLayerElementBase* element = layer->firstElement; element != nullptr; element = element->next) {
                if (InstPlaysInstance(element, instance->m_index)) {
                    instance->m_elementId = element->id;
                    break;
                }
            }
        }
    }
    InstSetReal(result, instance->m_elementId);
}

// The first column is the name scripts use. A null third column means the property has no setter,
// as for paused and finished, which can be read but not assigned here.
const NativePropertyRow kInstanceProperties[] = {
    {"sequence", InstGetSequence, InstSetSequence},
    {"headPosition", InstGetNumber<InstHeadPosition>, InstSetHeadPosition},
    {"headDirection", InstGetNumber<InstHeadDirection>, InstSetHeadDirection},
    {"speedScale", InstGetNumber<InstSpeedScale>, InstSetSpeedScale},
    {"volume", InstGetNumber<InstVolume>, InstSetVolume},
    {"paused", InstGetNumber<InstPaused>, nullptr},
    {"finished", InstGetNumber<InstFinished>, nullptr},
    {"activeTracks", InstGetActiveTracks, nullptr},
    {"elementID", InstGetElementId, nullptr},
    {"async_load", InstGetNumber<InstAsyncLoad>, nullptr},
    {"event_data", InstGetNumber<InstEventData>, nullptr},
};

}  // namespace

void SequenceInstance_MakeNativeClass(CSequenceInstance* instance)
{
    // The prototype pointer is passed by address so that it can be filled in once and shared by
    // later instances. The row count comes from the table, so a new property needs only a new row.
    SequenceObject_MakeNativeClass(instance, &s_instancePrototype, "SequenceInstance", "SequenceInstancePrototype",
                                   kInstanceProperties, static_cast<int32_t>(std::size(kInstanceProperties)));
}

// Forgets the prototype without freeing it here, so the next instance given its class starts from
// a null pointer.
void SequenceInstanceClass_Reset() { s_instancePrototype = nullptr; }
