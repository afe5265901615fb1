// A room's sequences: the instances of its sequence elements made and freed
// with the elements' run-time data, and updated once a step in list order,
// after which the queued messages are posted and the moments run.
#include <cstdint>

#include "runner/core/object/method_call.h"
#include "runner/core/object/object_base.h"
#include "runner/core/object/script_ref.h"
#include "runner/core/value/value.h"
#include "runner/room/layer.h"
#include "runner/room/layer/layer_element_hooks.h"
#include "runner/room/room.h"
#include "runner/sequence/sequence.h"
#include "runner/sequence/sequence_evaluate.h"
#include "runner/sequence/sequence_events.h"
#include "runner/sequence/sequence_objects.h"
#include "runner/sequence/sequence_playback.h"
#include "runner/sequence/sequence_properties.h"

namespace {

constexpr int32_t kEventCreate = 0;
constexpr int32_t kEventCleanUp = 12;

// The element's speed becomes the instance's speed scale only when its
// sequence exists; an element naming none plays (nothing) at scale 1.
int32_t CreateForElement(CRoom* /*room*/, CLayerSequenceElement* element)
{
    CSequenceInstance* instance = SequenceManager::CreateInstance();
    if (instance == nullptr) return -1;
    instance->m_sequenceIndex = element->seq_id;
    instance->m_headPosition = element->head_position;
    if (SequenceManager::GetSequence(element->seq_id) != nullptr) instance->m_speedScale = element->image_speed;
    return instance->m_index;
}

void StartForElement(int32_t index)
{
    CSequenceInstance* instance = SequenceManager::GetInstance(index);
    if (instance != nullptr) Sequence_PerformEvent(instance, kEventCreate, 0);
}

void FreeForElement(int32_t index)
{
    CSequenceInstance* instance = SequenceManager::GetInstance(index);
    if (instance == nullptr) return;
    Sequence_PerformEvent(instance, kEventCleanUp, 0);
    SequenceManager::DestroyInstance(instance);
}

// The moment's data holds the method to run, with the sequence instance as self.
void RunMoment(const SequenceMomentEntry& entry)
{
    if (entry.key == nullptr || entry.instance == nullptr) return;
    CTrackKeyBase* data = TrackKey_FirstChannelEntry(entry.key);
    if (data == nullptr) return;
    RValue* event = OVObjectBase_FindMember(data, "event");
    if (event == nullptr || RValue_Kind(event) != VALUE_OBJECT || !OVObjectBase_IsMethod(event->obj)) return;
    auto* method = static_cast<CScriptRef*>(event->obj);
    RValue_Free(&method->m_boundSelf);
    RValue_InitUndefined(&method->m_boundSelf);
    RValue result;
    RValue_InitUndefined(&result);
    Method_CallValue(entry.instance, &result, event, 0, nullptr);
    RValue_Free(&result);
}

}  // namespace

void Sequence_InstallLayerHooks()
{
    g_LayerElementHooks.createSequence = CreateForElement;
    g_LayerElementHooks.startSequence = StartForElement;
    g_LayerElementHooks.freeSequence = FreeForElement;
    g_LayerElementHooks.performRoomEvent = Sequence_PerformRoomEvent;
    g_LayerElementHooks.addRoomSequences = Sequence_AddRoomSequences;
    Sequence_InstallSpriteHooks();
}

void Sequence_UpdateRoom(CRoom* room)
{
    if (room == nullptr) return;
    g_SequenceMessages.count = 0;
    g_SequenceMoments.count = 0;
    // By index: an update may make instances whose events change the list.
    for (size_t i = 0; i < room->m_SequenceElementIds.size(); ++i) {
        CLayerElementBase* element = Room_GetElementById(room, room->m_SequenceElementIds[i]);
        if (element != nullptr && element->type == LAYER_ELEMENT_SEQUENCE)
            SequenceManager::UpdateInstance(static_cast<CLayerSequenceElement*>(element), false);
    }
    Sequence_DispatchSequenceMessages();
    for (int32_t i = 0; i < g_SequenceMoments.count; ++i) RunMoment(g_SequenceMoments.entries[i]);
}
