// What the object files share between themselves: the table's insertion,
// the event store and the steps of the load after the records are read.
#pragma once

#include <cstdint>
#include <type_traits>

#include "runner/instance/object/object_def.h"

// The internal object's name starts with this; listing the objects skips it.
inline constexpr char kInternalObjectPrefix[] = "__OVInternalObject__";

// Appends the record at the end of its bucket; the table owns it from then on.
void ObjectTable_Insert(CObjectDef* object);
// Records in the table (holes are not counted).
int32_t ObjectTable_RecordCount();
// Destroys every record and the events, and forgets the table.
void ObjectTable_Destroy();

// A new event owned by the table (freed with it, code unit included), so
// events that a later record of the same key displaced are freed too.
CEvent* ObjectEvent_New(int32_t owner, CCode* code);

// The step limit of every walk up a parent chain: no acyclic chain is longer.
int32_t Object_ChainLimit();
// The record the parent index names, or null.
CObjectDef* Object_ParentByIndex(const CObjectDef* object);

// Sets parent pointers and children maps; false (after a report) when a
// parent chain loops.
bool Object_LinkParents();
// Copies inherited events into each map and widens collision events to the
// descendants of the other object.
void Object_ResolveEvents();

// Calls visit(object) for every record in table order.
template <typename Visit>
void Object_Visit(Visit&& visit)
{
    using Callable = std::remove_reference_t<Visit>;
    Object_ForEach([](CObjectDef* object, void* context) { (*static_cast<Callable*>(context))(object); },
                   const_cast<void*>(static_cast<const void*>(&visit)));
}
