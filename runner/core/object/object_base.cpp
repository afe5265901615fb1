/*
 * Stores an object's members, marks what it refers to for the collector, and takes it apart when
 * it is freed. Members live either in a slot array indexed by variable id or in a map from id to a
 * separate cell; most helpers here choose by whether the slot array exists. Reads through
 * FindOrCreateVar follow the prototype chain, while the own-variable functions stay on the object.
 * Freeing has two paths: Free releases values at once, and ThreadFree leaves strings, arrays and
 * cells to the main thread through a release list.
 */
#include "runner/core/object/object_base.h"

#include <cstddef>

#include "runner/core/gc/gc.h"
#include "runner/core/gc/gc_dec_ref_list.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/object/object_registry.h"
#include "runner/core/object/property_object.h"
#include "runner/core/object/script_ref.h"
#include "runner/core/object/weak_ref.h"
#include "runner/core/run_flags.h"
#include "runner/core/variable_names.h"

int32_t g_DefaultSlotCount = 2;

bool Object_IsMethod(const OVObjectBase* object)
{
    return object != nullptr && object->m_objectKind == OBJECT_KIND_METHOD;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
// Moving or adding a field so that m_createCycle ends past byte 64 stops the build.
static_assert(offsetof(OVObjectBase, m_createCycle) + sizeof(uint32_t) <= 64,
              "the fields the collector reads share the first cache line with the virtual table pointer");
#pragma GCC diagnostic pop

// The capacity is recorded but no slot array is made; OVObjectBase_Alloc does that when slots are
// asked for.
OVObjectBase::OVObjectBase(int32_t slotCount, uint32_t defaultKind)
    : m_slotCount(slotCount), m_createCycle(g_GCMarkCycle), m_slotCapacity(slotCount), m_defaultKind(defaultKind)
{}

OVObjectBase::~OVObjectBase()
{
    if (m_registryIndex >= 0) {
        ObjectRegistry_Remove(&g_ObjectRegistry, m_registryIndex);
        m_registryIndex = -1;
    }
    // After Free or ThreadFree the values are already gone, and this only deletes an empty map
    // that was kept. For an object deleted directly it releases everything.
    OVObjectBase_ReleaseVariables(this, false, nullptr);
    MM_Free(m_pWeakRefs);
}

VariableMap* OVObjectBase::Variables()
{
    // The map is made on first use, so objects without members have none. Its starting capacity of
    // 8 is also the largest that OVObjectBase_ReleaseVariables keeps for reuse.
    if (m_pVariables == nullptr) m_pVariables = new VariableMap(8);
    return m_pVariables;
}

namespace {

RValue* NewCell(uint32_t kind)
{
    RValue* cell = RValue_AllocCell();
    // A recycled cell still holds its free-list link and old flags, so all fields are written.
    cell->v64 = 0;
    cell->flags = 0;
    cell->kind = kind;
    return cell;
}

// A member that is a property object reads as the property's current value.
bool CellHoldsProperty(const RValue* value)
{
    return value->kind == VALUE_OBJECT && value->obj != nullptr && value->obj->m_objectKind == OBJECT_KIND_PROPERTY;
}

}  // namespace

// Looks on the object, then on each prototype in turn, and takes the first cell found. When there
// is none, a cell of the default kind is added to the object itself, so a read can create a
// member.
RValue* OVObjectBase::FindOrCreateVar(int32_t id)
{
    // Variables() makes the map if needed, which is why the insert below can use m_pVariables
    // without a test.
    RValue** found = Variables()->Find(id);
    RValue* cell = found != nullptr ? *found : nullptr;
    for (OVObjectBase* proto = m_pPrototype; cell == nullptr && proto != nullptr; proto = proto->m_pPrototype) {
        if (proto->m_pVariables == nullptr) continue;
        RValue** inherited = proto->m_pVariables->Find(id);
        if (inherited != nullptr) cell = *inherited;
    }
    if (cell == nullptr) {
        cell = NewCell(m_defaultKind);
        m_pVariables->Insert(id, cell);
    }
    // The object asked is passed, not the prototype that holds the property, so an inherited
    // getter works on the right object. The result is not the member's own cell.
    if (CellHoldsProperty(cell)) return Property_ReadTemporary(cell, this);
    return cell;
}

// Gives the raw cell: prototypes are not searched, and a property object is returned as it is, not
// read.
RValue* OVObjectBase::GetOrCreateOwnVar(int32_t id) { return OVObjectBase_GetOrCreateVar(this, id); }

// Marks the object and passes on everything it refers to. True means that this call did the
// marking; false means it was skipped as too old or already marked.
bool OVObjectBase::Mark4GC(uint32_t* liveBitmap, int32_t bitmapSize)
{
    const bool forced = g_GCForced;
    // The flag counts for one object only, so it is cleared before any return.
    g_GCForced = false;
    // When generation 1 is collected, an object of generation 2 is skipped unless forced.
    if (!forced && m_generation > g_GCCurrentGeneration) return false;
    // Comparing with the cycle number ends reference loops, and no marks have to be cleared
    // between collections.
    if (m_markCycle == g_GCMarkCycle) return false;
    m_markCycle = g_GCMarkCycle;
    ++g_GCMarkedCount;
    m_flags &= ~OBJECT_FLAG_DISPOSED;

    // A method also holds its scope, bound self and statics in fields outside the slots and
    // variables, so they are marked here.
    if (m_objectKind == OBJECT_KIND_METHOD) {
        auto* method = static_cast<CScriptRef*>(this);
        GC_MarkValue(&method->m_scope, this);
        GC_MarkValue(&method->m_boundSelf, this);
        GC_GreyObject(method->m_pStatics, false, this);
    }
    // One bit per registry index: index 70 sets bit 6 of word 2. The size is compared with the
    // index, so it counts bits, and objects beyond it get no bit.
    if (m_registryIndex >= 0 && m_registryIndex < bitmapSize)
        liveBitmap[m_registryIndex >> 5] |= 1u << (m_registryIndex & 31);

    GC_GreyObject(m_pPrototype, false, this);
    if (m_pVariables != nullptr) m_pVariables->ForEach([this](int32_t, RValue* cell) { GC_MarkValue(cell, this); });
    if (m_pSlots != nullptr) GC_MarkValues(m_pSlots, m_slotCount, this);
    // The target keeps its weak reference objects alive.
    for (int32_t i = 0; i < m_weakRefCount; ++i) GC_GreyObject(m_pWeakRefs[i], false, this);
    return true;
}

// Marks without looking at the generation and without following references; the caller deals with
// the children.
bool OVObjectBase::MarkOnlyThis(uint32_t* liveBitmap, int32_t bitmapSize)
{
    if (m_markCycle == g_GCMarkCycle) return false;
    m_markCycle = g_GCMarkCycle;
    ++g_GCMarkedCount;
    if (m_registryIndex >= 0 && m_registryIndex < bitmapSize)
        liveBitmap[m_registryIndex >> 5] |= 1u << (m_registryIndex & 31);
    return true;
}

// Goes one level deep: the prototype and the objects held directly in variables or slots are
// marked, but not what those refer to.
void OVObjectBase::MarkChildren(uint32_t* liveBitmap, int32_t bitmapSize)
{
    auto markHeld = [&](const RValue* value) {
        const uint32_t kind = RValue_Kind(value);
        if ((kind == VALUE_OBJECT || kind == VALUE_ACCESSOR) && value->obj != nullptr)
            value->obj->MarkOnlyThis(liveBitmap, bitmapSize);
    };
    if (m_pPrototype != nullptr) m_pPrototype->MarkOnlyThis(liveBitmap, bitmapSize);
    if (m_pVariables != nullptr) m_pVariables->ForEach([&](int32_t, RValue* cell) { markHeld(cell); });
    for (int32_t i = 0; m_pSlots != nullptr && i < m_slotCount; ++i) markHeld(&m_pSlots[i]);
}

// Releases everything at once. An object of a kind that is not pooled is deleted here and must not
// be used afterwards; OVObjectBase_Free puts the others into their pool.
void OVObjectBase::Free(bool keepMap)
{
    PreFree();
    OVObjectBase_ReleaseVariables(this, keepMap, nullptr);
    // Plain objects of the pooled kinds wait in their pool; any other kind ends here.
    if (!OVObjectBase_IsPooledKind(m_objectKind)) delete this;
}

void OVObjectBase::ThreadFree(bool keepMap, GCDecRefList* releaseList)
{
    OVObjectBase_ReleaseVariables(this, keepMap, releaseList);
    // The return matters, as no field may be touched once the object is deleted.
    if (!OVObjectBase_IsPooledKind(m_objectKind)) {
        delete this;
        return;
    }
    // Reset as OVObjectBase_Free resets; the main thread merges the list into
    // the pools once the thread has caught up.
    m_pClassName = nullptr;
    m_pPrototype = nullptr;
    m_flags = OBJECT_FLAG_EXTENSIBLE;
    m_generation = 0;
    OVObjectBase_PushThreadPooled(this);
}

// Weak references outlive their target, so each is pointed at null before the object goes. The
// array and count are reset because a pooled object will be used again.
void OVObjectBase::PreFree()
{
    for (int32_t i = 0; i < m_weakRefCount; ++i) m_pWeakRefs[i]->m_pTarget = nullptr;
    MM_Free(m_pWeakRefs);
    m_pWeakRefs = nullptr;
    m_weakRefCount = 0;
}

RValue* OVObjectBase::GetSpecialMember()
{
    // Without a running game or a known id there is nothing to look for.
    if (!g_GameRunning || g_GCDisposeVariableId < 0) return nullptr;
    RValue* value = nullptr;
    if (m_pSlots != nullptr) {
        if (g_GCDisposeVariableId < m_slotCount) value = &m_pSlots[g_GCDisposeVariableId];
    } else {
        value = OVObjectBase_FindOwnVar(this, g_GCDisposeVariableId);
    }
    // A value of another kind counts as no member.
    return (value != nullptr && RValue_Kind(value) == VALUE_OBJECT) ? value : nullptr;
}

// --- members by variable id --------------------------------------------------------

RValue* OVObjectBase_GetOrCreateSlotValue(OVObjectBase* object, int32_t id)
{
    // With slots the id is the index itself and must lie below the slot count; nothing is added.
    if (object->m_pSlots != nullptr) return &object->m_pSlots[id];
    return OVObjectBase_GetOrCreateVar(object, id);
}

RValue* OVObjectBase_GetOrCreateVar(OVObjectBase* object, int32_t id)
{
    VariableMap* variables = object->Variables();
    // The map stores pointers to cells, so a returned cell stays where it is when the map grows.
    if (RValue** found = variables->Find(id)) return *found;
    RValue* cell = NewCell(object->m_defaultKind);
    variables->Insert(id, cell);
    return cell;
}

// Sees only the variable map: for an object with slots, or without the id, it gives null and
// creates nothing.
RValue* OVObjectBase_FindOwnVar(const OVObjectBase* object, int32_t id)
{
    if (object->m_pVariables == nullptr) return nullptr;
    RValue** found = object->m_pVariables->Find(id);
    return found != nullptr ? *found : nullptr;
}

// --- members by name ---------------------------------------------------------------

RValue* OVObjectBase_FindMember(OVObjectBase* object, const char* name)
{
    // A name without an id gives null. A known name can still add a member to an object that lacks
    // it.
    const int32_t id = Variable_LookupInstanceId(name);
    return id < 0 ? nullptr : OVObjectBase_GetOrCreateSlotValue(object, id);
}

RValue* OVObjectBase_GetOrCreateMember(OVObjectBase* object, const char* name)
{
    return OVObjectBase_GetOrCreateSlotValue(object, Variable_InstanceIdByName(object, name));
}

bool OVObjectBase_HasVar(const OVObjectBase* object, const char* name)
{
    if (object->m_pVariables == nullptr) return false;
    const int32_t id = Variable_LookupInstanceId(name);
    if (id < 0) return false;
    const RValue* cell = OVObjectBase_FindOwnVar(object, id);
    // A cell that exists but is unset counts as absent.
    return cell != nullptr && RValue_Kind(cell) != VALUE_UNSET;
}

// --- variables and weak references -------------------------------------------------

void OVObjectBase_ReleaseVariables(OVObjectBase* object, bool keepMap, GCDecRefList* releaseList)
{
    if (object->m_pSlots != nullptr) {
        // Runs to the capacity, not the count, so that slots beyond the current count are released
        // too.
        for (int32_t i = 0; i < object->m_slotCapacity; ++i) {
            RValue* slot = &object->m_pSlots[i];
            const uint32_t kind = RValue_Kind(slot);
            if (releaseList != nullptr && (kind == VALUE_STRING || kind == VALUE_ARRAY)) {
                // Counts are the main thread's: the value moves to a cell that
                // outlives the slot array, and the main thread releases it there.
                RValue* cell = RValue_AllocPoolCell();
                *cell = *slot;
                DecRefList_Add(releaseList, cell, 1);
            } else {
                RValue_Release(slot);
            }
            RValue_InitUndefined(slot);
        }
        MM_Free(object->m_pSlots);
        object->m_pSlots = nullptr;
        // Zeroed with the array, so that a reused object does not take the old capacity for
        // existing slots.
        object->m_slotCount = 0;
        object->m_slotCapacity = 0;
    }

    VariableMap* variables = object->m_pVariables;
    if (variables != nullptr) {
        variables->ForEach([releaseList](int32_t, RValue* cell) {
            const uint32_t kind = RValue_Kind(cell);
            if (releaseList != nullptr && (kind == VALUE_STRING || kind == VALUE_ARRAY)) {
                // Strings and arrays are released by the main thread, which then recycles the cell.
                DecRefList_Add(releaseList, cell, 1);
                // The cell now belongs to the release list and must not be freed here as well.
                return;
            }
            // The value is released before the cell is given up, since freeing the cell may
            // overwrite its payload.
            RValue_Release(cell);
            RValue_InitUndefined(cell);
            RValue_FreeCell(cell, releaseList);
        });
        // The map still points at cells that have been given away, so it is emptied before anyone
        // can look in it.
        variables->Clear();
        // A map of capacity 8 is kept when asked; a larger one is deleted even then, so that
        // pooled objects stay small.
        if (!keepMap || variables->Capacity() > 8) {
            delete variables;
            object->m_pVariables = nullptr;
        }
        object->m_pPrototype = nullptr;
    }
}

void OVObjectBase_AddWeakRef(OVObjectBase* object, CWeakRef* weakRef)
{
    // The array grows by one entry per weak reference, and the same one added twice is stored
    // twice.
    const int32_t count = object->m_weakRefCount + 1;
    object->m_pWeakRefs =
        static_cast<CWeakRef**>(MM_ReAlloc(object->m_pWeakRefs, sizeof(CWeakRef*) * static_cast<uint64_t>(count)));
    object->m_pWeakRefs[object->m_weakRefCount] = weakRef;
    object->m_weakRefCount = count;
    GC_WriteBarrier(object, weakRef);
}

void OVObjectBase_RemoveWeakRef(OVObjectBase* object, CWeakRef* weakRef)
{
    for (int32_t i = 0; i < object->m_weakRefCount; ++i) {
        if (object->m_pWeakRefs[i] != weakRef) continue;
        // The last entry fills the gap, so order is not kept: removing a from a, b, c leaves c, b.
        // Removing the last entry just shortens the count.
        object->m_pWeakRefs[i] = object->m_pWeakRefs[--object->m_weakRefCount];
        return;
    }
}

void OVObjectBase_CallSpecialMember(OVObjectBase* object) { object->GetSpecialMember(); }

void OVObjectBase_Register(OVObjectBase* object)
{
    object->m_registryIndex = ObjectRegistry_Add(&g_ObjectRegistry, object);
    // With the collector off the object gets an index but no new generation or creation cycle.
    if (!g_GCOn) return;
    object->m_generation = GC_GetNewObjectGeneration();
    ObjectRegistry_NoteGeneration(&g_ObjectRegistry, object->m_registryIndex, object->m_generation);
    // A pooled object still carries the cycle of its earlier use, so it is set again.
    object->m_createCycle = g_GCMarkCycle;
    GCGeneration_IncludeIndex(&g_GCGenerations[object->m_generation], object->m_registryIndex);
}

void PtrList_AddUnique(PtrList* list, void* pointer)
{
    for (int32_t i = 0; i < list->count; ++i)
        if (list->data[i] == pointer) return;
    if (list->count == list->capacity) {
        // Doubles from 1, giving 1, 2, 4, 8, so that adding many pointers seldom reallocates.
        const int32_t grown = list->capacity == 0 ? 1 : list->capacity * 2;
        list->data = static_cast<void**>(MM_ReAlloc(list->data, sizeof(void*) * static_cast<uint64_t>(grown)));
        list->capacity = grown;
    }
    list->data[list->count++] = pointer;
}
