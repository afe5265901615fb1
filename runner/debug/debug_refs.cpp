// The dbgref table and reading and writing through a reference.
#include "runner/debug/debug_refs.h"

#include <algorithm>
#include <vector>

#include "runner/core/array/array_access.h"
#include "runner/core/array/indexed_access.h"
#include "runner/core/gc/gc.h"
#include "runner/core/object/object_base.h"
#include "runner/core/object/object_runtime_hooks.h"
#include "runner/core/object/weak_ref.h"
#include "runner/core/string/char_buffer.h"
#include "runner/core/string/string_helpers.h"
#include "runner/core/value/conversions.h"
#include "runner/core/value/value.h"
#include "runner/lang/ref_validity_hooks.h"

// Constant initialisation means the table is ready before dynamic initialisers run, so hooks
// filled in by another file's initialiser are not overwritten.
constinit DbgRefHooks g_DbgRefHooks;

namespace {

// is_ref_valid answers for dbgrefs below the table's size.
[[maybe_unused]] const bool s_refsHooked = (g_RefValidityHooks.count[REF_COUNT_DBGREF] = Debug_RefCount, true);

// Slots are filled once and never emptied while the run lasts.
std::vector<DbgRef*> s_refs;

// A value read into storage of its own, released however the scope ends.
struct HeldValue {
    RValue value;
    HeldValue() { RValue_InitUndefined(&value); }
    ~HeldValue() { RValue_Release(&value); }
    HeldValue(const HeldValue&) = delete;
    HeldValue& operator=(const HeldValue&) = delete;
};

// Builds the display name: "list" with index 3 gives "list@3", and with a key named "i" gives
// "list@i". A key takes precedence over an index, and a negative index, DBGREF_NO_INDEX included,
// adds nothing. The caller owns the duplicate and frees it with String_Free.
char* MakeName(const char* base, int32_t index, const DbgRef* key)
{
    CharBuffer name;
    CharBuffer_AppendText(&name, base);
    if (key != nullptr) {
        CharBuffer_AppendText(&name, "@");
        CharBuffer_AppendText(&name, key->name);
    } else if (index >= 0) {
        CharBuffer_AppendText(&name, "@");
        CharBuffer_AppendInt(&name, index);
    }
    return String_Duplicate(name.data != nullptr ? name.data : "");
}

// Target and name stay null here. Creators of roots add the target, and a non-null target is what
// DbgRef_Get and DbgRef_Set recognise a root by.
DbgRef* NewRef(DbgRef* parent, DbgRef* key, int32_t variable, int32_t index)
{
    auto* ref = new DbgRef;
    ref->parent = parent;
    ref->key = key;
    ref->variable = variable;
    ref->index = index;
    return ref;
}

// The object is held weakly and the weak reference itself stays a root.
void HoldWeakly(DbgRef* ref, OVObjectBase* object)
{
    // The weak reference is made even for a null object, so the record still counts as a root and
    // simply does not resolve.
    ref->target = new CWeakRef();
    GC_AddRoot(ref->target);
    if (object == nullptr) return;
    // The link runs both ways, from the weak reference to the object and from the object back to
    // it; DbgRef_FreeAll undoes both.
    CWeakRef_SetTarget(ref->target, object);
    OVObjectBase_AddWeakRef(object, ref->target);
}

// The root's object while it lives, else null.
OVObjectBase* LiveTarget(const DbgRef* ref)
{
    OVObjectBase* object = ref->target->m_pTarget;
    if (object == nullptr) return nullptr;
    // A destroyed object may still be in memory with the weak reference pointing at it, so the
    // pointer alone does not prove that it lives.
    if (g_DbgRefHooks.destroyed != nullptr && g_DbgRefHooks.destroyed(object)) return nullptr;
    return object;
}

bool GetOnObject(OVObjectBase* object, int32_t variable, int32_t index, RValue* out)
{
    // A negative variable is refused. Indexed and keyed references carry -1, so they fail here if
    // their parent turns out to hold an object instead of an array.
    if (g_ObjectRuntimeHooks.getOnObject == nullptr || variable < 0) return false;
    return g_ObjectRuntimeHooks.getOnObject(object, variable, index, out, false, false);
}

bool SetOnObject(OVObjectBase* object, int32_t variable, int32_t index, RValue* value)
{
    if (g_DbgRefHooks.setOnObject == nullptr || variable < 0) return false;
    return g_DbgRefHooks.setOnObject(object, variable, index, value);
}

// The key's current value as an index.
bool KeyIndex(const DbgRef* key, int32_t* index)
{
    // The key is read afresh at each access, so the place follows the key's current value. The
    // index is written only on success, which lets a caller keep its own default.
    HeldValue value;
    if (!DbgRef_Get(key, &value.value)) return false;
    *index = RValue_ToInt32(&value.value);
    return true;
}

bool IsArray(const RValue* value) { return RValue_Kind(value) == VALUE_ARRAY && value->arr != nullptr; }

OVObjectBase* HeldObject(const RValue* value)
{
    return RValue_Kind(value) == VALUE_OBJECT ? value->obj : nullptr;
}

bool GetElement(RValue* array, int32_t index, RValue* out)
{
    // For a length of 3, indices 0 to 2 are read; others fail quietly. DBGREF_NO_INDEX is negative
    // and fails too.
    if (index < 0 || index >= RefArray_Length(array->arr)) return false;
    return Value_GetIndexed(out, array, nullptr, index, false, false);
}

// Into the array the parent's variable refers to, not into a copy of it.
bool SetElement(RValue* array, int32_t index, const RValue* value)
{
    // Unlike reading, there is no upper limit here: an index past the end goes on to
    // Array_SetElement. DBGREF_NO_INDEX is refused as negative, so a whole array cannot be
    // replaced through a reference to its value.
    if (index < 0 || Array_IsImmutable(array->arr)) return false;
    Array_SetElement(array->arr, value, nullptr, index);
    return true;
}

}  // namespace

int32_t DbgRef_Register(DbgRef* ref)
{
    for (size_t i = 0; i < s_refs.size(); ++i) {
        if (s_refs[i] != nullptr) continue;
        s_refs[i] = ref;
        return static_cast<int32_t>(i);
    }
    // Room grows by half, starting from a base of 10: the first request is for 15 slots, and a
    // full table of 15 asks for 22. Debug_RefCapacity exposes this figure, so changing the growth
    // changes which handles count as wrong.
    if (s_refs.size() == s_refs.capacity()) s_refs.reserve(std::max<size_t>(s_refs.size(), 10) * 3 / 2);
    s_refs.push_back(ref);
    return static_cast<int32_t>(s_refs.size() - 1);
}

int32_t DbgRef_CreateRoot(const char* name, OVObjectBase* object, int32_t variable, int32_t index)
{
    DbgRef* ref = NewRef(nullptr, nullptr, variable, index);
    HoldWeakly(ref, object);
    ref->name = MakeName(name, index, nullptr);
    return DbgRef_Register(ref);
}

int32_t DbgRef_CreateRootKeyed(const char* name, OVObjectBase* object, int32_t variable, DbgRef* key)
{
    DbgRef* ref = NewRef(nullptr, key, variable, DBGREF_NO_INDEX);
    HoldWeakly(ref, object);
    ref->name = MakeName(name, DBGREF_NO_INDEX, key);
    return DbgRef_Register(ref);
}

// The parent must not be null, as its name is the base of the new one. Only the pointer is kept,
// so the parent record has to stay allocated as long as this one.
int32_t DbgRef_CreateIndexed(DbgRef* parent, int32_t index)
{
    DbgRef* ref = NewRef(parent, nullptr, -1, index);
    ref->name = MakeName(parent->name, index, nullptr);
    return DbgRef_Register(ref);
}

// The index belongs to the member itself, not to the parent: it selects an element when the member
// is an array.
int32_t DbgRef_CreateMember(DbgRef* parent, int32_t variable, int32_t index)
{
    DbgRef* ref = NewRef(parent, nullptr, variable, index);
    ref->name = MakeName(parent->name, index, nullptr);
    return DbgRef_Register(ref);
}

int32_t DbgRef_CreateKeyed(DbgRef* parent, DbgRef* key)
{
    DbgRef* ref = NewRef(parent, key, -1, DBGREF_NO_INDEX);
    ref->name = MakeName(parent->name, DBGREF_NO_INDEX, key);
    return DbgRef_Register(ref);
}

DbgRef* DbgRef_Find(int32_t index)
{
    // The sign is tested before the cast, which would turn a negative index into a huge one.
    if (index < 0 || static_cast<size_t>(index) >= s_refs.size()) return nullptr;
    return s_refs[static_cast<size_t>(index)];
}

int32_t Debug_RefCount() { return static_cast<int32_t>(s_refs.size()); }

int32_t Debug_RefCapacity() { return static_cast<int32_t>(s_refs.capacity()); }

// Resolves by recursion: a child first reads its parent's value, up to the root, then picks its
// own element or member out of it. For a member of a struct in list[2], the root yields the struct
// and the member is read from that. Out is initialised before the first exit, so callers can
// release it whatever the result.
bool DbgRef_Get(const DbgRef* ref, RValue* out)
{
    RValue_InitUndefined(out);
    if (ref == nullptr) return false;
    if (ref->target != nullptr) {
        // A key that does not resolve leaves the stored index.
        int32_t index = ref->index;
        if (ref->key != nullptr) KeyIndex(ref->key, &index);
        OVObjectBase* object = LiveTarget(ref);
        return object != nullptr && GetOnObject(object, ref->variable, index, out);
    }
    if (ref->parent == nullptr) return false;
    HeldValue parent;
    if (!DbgRef_Get(ref->parent, &parent.value)) return false;
    if (ref->key != nullptr) {
        int32_t index = 0;
        return IsArray(&parent.value) && KeyIndex(ref->key, &index) && GetElement(&parent.value, index, out);
    }
    // The parent's current value decides the path, not the way the reference was created: over an
    // array the index is used and the variable is not looked at.
    if (IsArray(&parent.value)) {
        if (ref->index == DBGREF_NO_INDEX) {
            RValue_CopyConstruct(out, &parent.value);
            return true;
        }
        return GetElement(&parent.value, ref->index, out);
    }
    OVObjectBase* object = HeldObject(&parent.value);
    return object != nullptr && GetOnObject(object, ref->variable, ref->index, out);
}

// Walks like DbgRef_Get, but reads only the parent and writes the last step. The held parent value
// still refers to the live array or object, so the write reaches the real place. False means that
// the place did not resolve or refused the write.
bool DbgRef_Set(const DbgRef* ref, RValue* value)
{
    if (ref == nullptr) return false;
    if (ref->target != nullptr) {
        // Written without its key's index, the value would replace the whole variable.
        int32_t index = ref->index;
        if (ref->key != nullptr && !KeyIndex(ref->key, &index)) return false;
        OVObjectBase* object = LiveTarget(ref);
        return object != nullptr && SetOnObject(object, ref->variable, index, value);
    }
    if (ref->parent == nullptr) return false;
    HeldValue parent;
    if (!DbgRef_Get(ref->parent, &parent.value)) return false;
    if (ref->key != nullptr) {
        int32_t index = 0;
        return IsArray(&parent.value) && KeyIndex(ref->key, &index) && SetElement(&parent.value, index, value);
    }
    if (IsArray(&parent.value)) return SetElement(&parent.value, ref->index, value);
    OVObjectBase* object = HeldObject(&parent.value);
    return object != nullptr && SetOnObject(object, ref->variable, ref->index, value);
}

void DbgRef_FreeAll()
{
    // The collector may already have gone with the run's objects; the weak
    // references are let go only while it still holds them.
    for (DbgRef* ref : s_refs) {
        if (ref == nullptr) continue;
        // A null root list means the collector is gone, and then the weak references must not be
        // touched.
        if (ref->target != nullptr && g_pPermanentRoots != nullptr) {
            // The object has to forget the weak reference before the pointer is cleared, since
            // that pointer is the only way to it here.
            if (ref->target->m_pTarget != nullptr) OVObjectBase_RemoveWeakRef(ref->target->m_pTarget, ref->target);
            ref->target->m_pTarget = nullptr;
            GC_RemoveRoot(ref->target);
        }
        String_Free(ref->name);
        delete ref;
    }
    // Swapping with an empty vector gives the storage back as well, so the capacity drops too;
    // clear() would keep it.
    std::vector<DbgRef*>().swap(s_refs);
}
