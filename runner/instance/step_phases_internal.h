// What the step phase files share: the rule by which a phase passes over
// instances, and the walk over the instances of the objects listed for an event.
#pragma once

#include <cstdint>

#include "runner/instance/instance.h"
#include "runner/instance/object/object_def.h"
#include "runner/instance/object/object_event_lists.h"

// Takes part in a phase that started at the serial value: made before the
// phase began, and neither destroyed, destroy pending nor deactivated.
inline bool StepPhase_TakesPart(const CInstance* instance, uint64_t serial)
{
    return instance->m_creationSerial <= serial && (instance->m_Instflags & INSTANCE_INACTIVE_MASK) == 0;
}

// Calls visit(instance) for every instance that takes part, of every object
// listed for the event. Inherited events are in each object's own list, so
// walking the objects' own instances reaches each instance once.
template <typename Visit>
void StepPhase_ForEachListed(int32_t type, int32_t subtype, uint64_t serial, Visit&& visit)
{
    int32_t count = 0;
    const int32_t* objects = Object_GetEventList(type, subtype, &count);
    for (int32_t i = 0; i < count; ++i) {
        const CObjectDef* object = Object_Get(objects[i]);
        if (object == nullptr) continue;
        for (auto* node = object->m_ownInstances.head; node != nullptr;) {
            // Taken first: the event may change what follows this node.
            auto* next = node->next;
            CInstance* instance = node->element;
            if (StepPhase_TakesPart(instance, serial)) visit(instance);
            node = next;
        }
    }
}
