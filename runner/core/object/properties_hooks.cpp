// The default property hooks.
#include <cstring>

#include "runner/core/array/arguments.h"
#include "runner/core/array/indexed_access.h"
#include "runner/core/console.h"
#include "runner/core/error/error.h"
#include "runner/core/gc/gc.h"
#include "runner/core/object/object_base.h"
#include "runner/core/object/object_cells.h"
#include "runner/core/object/properties.h"
#include "runner/core/variable_names.h"

namespace {

// Tells the two classes whose index names refer to slots of an element store instead of named
// variables.
bool IsElementClass(const OVObjectBase* object)
{
    const char* name = object->m_pClassName;
    return name != nullptr && (std::strcmp(name, "Array") == 0 || std::strcmp(name, "Arguments") == 0);
}

// The member's cell receives a counted copy of the value with the attributes.
void StoreMember(OVObjectBase* object, const char* name, const RValue* value, uint32_t attributes)
{
    // Both calls may create something: an id for a new name and a cell for a new member.
    RValue* cell = VariableCell_GetOrCreate(object, Variable_InstanceIdByName(object, name));
    RValue fresh;
    {
        GCContextScope context(object);
        RValue_CopyConstruct(&fresh, value);
    }
    // Released only now: the value may have been read out of this cell.
    RValue_Release(cell);
    *cell = fresh;
    // Has to come last, because the assignment above also overwrote the flags word with that of
    // the copy.
    cell->flags = attributes;
}

// A member holding undefined counts as absent for a definition, so its attributes are not
// consulted, but the object must be extensible.
bool IsAbsent(uint32_t kind) { return kind == VALUE_UNSET || kind == VALUE_UNDEFINED; }

}  // namespace

// Signs, points and the empty name are refused, while leading zeros pass: "007" gives 7. index is
// written only on success.
bool Property_IsIndexName(const char* name, int64_t* index)
{
    if (name == nullptr || *name == '\0') return false;
    int64_t value = 0;
    for (const char* c = name; *c != '\0'; ++c) {
        if (*c < '0' || *c > '9') return false;
        // The limit is 922337203685477579, the largest value that can take any further digit
        // without overflow. Once saturated, the value is above the limit and stays at INT64_MAX.
        value = value > (INT64_MAX - 9) / 10 ? INT64_MAX : value * 10 + (*c - '0');
    }
    *index = value;
    return true;
}

void Object_SetDefaultHooks(OVObjectBase* object)
{
    object->m_getHook = Object_DefaultGetHook;
    object->m_deleteHook = Object_DefaultDeleteHook;
    object->m_defineHook = Object_DefaultDefineHook;
}

// The search starts at the object itself, so its own hook wins; a null object gives null.
ObjectGetHook Object_NearestGetHook(const OVObjectBase* object)
{
    for (; object != nullptr; object = object->m_pPrototype)
        if (object->m_getHook != nullptr) return object->m_getHook;
    return nullptr;
}

ObjectDefineHook Object_NearestDefineHook(const OVObjectBase* object)
{
    for (; object != nullptr; object = object->m_pPrototype)
        if (object->m_defineHook != nullptr) return object->m_defineHook;
    return nullptr;
}

void Object_DefaultGetHook(OVObjectBase* object, RValue* out, const char* name)
{
    RValue_InitUnset(out);
    out->flags = 0;
    // Leaves before the name is looked up, so asking an object without storage registers no new
    // name.
    if (name == nullptr || (object->m_pVariables == nullptr && object->m_pSlots == nullptr)) return;
    const RValue* cell = VariableCell_Find(object, Variable_InstanceIdByName(object, name));
    // A bitwise copy without a count: the caller must not release it, and it goes stale once the
    // cell is rewritten.
    if (cell != nullptr) *out = *cell;
}

int32_t Object_DefaultDefineHook(OVObjectBase* object, const char* name, RValue* value, bool throwFlag)
{
    const int32_t refused = throwFlag ? DEFINE_REFUSED_THROW : DEFINE_REFUSED;
    RValue current;
    // Reads through the object's get hook, so a custom hook also decides what counts as the
    // current member.
    JS_GetOwnProperty(object, &current, name);
    const uint32_t currentKind = RValue_Kind(&current);
    const uint32_t wanted = value->flags & MEMBER_ATTRIBUTES;
    if (IsAbsent(currentKind)) {
        if (!object->IsExtensible()) return refused;
        StoreMember(object, name, value, value->flags);
        return DEFINE_DONE;
    }
    // An unset value over an existing member changes nothing and still counts as done.
    if (RValue_Kind(value) == VALUE_UNSET) return DEFINE_DONE;

    const uint32_t held = current.flags & MEMBER_ATTRIBUTES;
    if (held == wanted && JS_SameValue(&current, value)) return DEFINE_DONE;
    const bool configurable = (held & MEMBER_CONFIGURABLE) != 0;
    // A fixed member can neither become configurable nor switch its enumerable bit: held 0x4 with
    // wanted 0x5 differ in 0x1 and are refused.
    if (!configurable && ((wanted & MEMBER_CONFIGURABLE) != 0 || ((wanted ^ held) & MEMBER_ENUMERABLE) != 0))
        return refused;

    uint32_t attributes = wanted;
    const bool heldAccessor = currentKind == VALUE_ACCESSOR;
    const bool wantedAccessor = RValue_Kind(value) == VALUE_ACCESSOR;
    if (heldAccessor != wantedAccessor) {
        if (!configurable) return refused;
        constexpr uint32_t kept = MEMBER_ENUMERABLE | MEMBER_CONFIGURABLE;
        // When a member changes between value and accessor, enumerable and configurable survive
        // only if both sides have them, while writable comes from the request. Held 0x2 with
        // wanted 0x7 gives 0x4 | 0x2 = 0x6, so enumerable is dropped.
        attributes = (wanted & ~kept) | (wanted & held & kept);
    } else if (heldAccessor) {
        g_DebugConsole->Output("these are both accessors i guess??\n");
    } else if (!configurable && (held & MEMBER_WRITABLE) == 0) {
        if ((wanted & MEMBER_WRITABLE) != 0 || !JS_SameValue(&current, value)) return refused;
    }
    // A non-configurable member that is still writable also gets here: it may take a new value or
    // give up its writable bit.
    StoreMember(object, name, value, attributes);
    return DEFINE_DONE;
}

void Object_DefaultDeleteHook(OVObjectBase* object, RValue* out, const char* name, bool strict)
{
    int64_t index = 0;
    // Index names on the element classes go to the store and skip the attribute checks below.
    if (Property_IsIndexName(name, &index) && IsElementClass(object)) {
        OVObjectBase* store = ElementStore_Of(object);
        // The comparison is made in 64 bits, so a saturated index is simply out of range and
        // reports false.
        const bool within = store != nullptr && index < store->m_slotCount;
        if (within) {
            RValue* element = &store->m_pSlots[index];
            RValue_Release(element);
            // The slot stays and the count does not shrink, so later elements keep their indices.
            RValue_InitUndefined(element);
        }
        RValue_InitBool(out, within);
        return;
    }

    const int32_t id = name != nullptr ? Variable_LookupInstanceId(name) : -1;
    RValue* cell = id < 0 ? nullptr : VariableCell_Find(object, id);
    // Deleting a name that is not there counts as success.
    RValue_InitBool(out, true);
    if (cell == nullptr || RValue_Kind(cell) == VALUE_UNSET) return;
    if ((cell->flags & MEMBER_CONFIGURABLE) != 0) {
        RValue_Release(cell);
        // The cell remains in place but unset, which lookups treat as no member; a later
        // definition can fill it again.
        RValue_InitUnset(cell);
        cell->flags = 0;
        return;
    }
    // The member is kept either way; strict only adds the report.
    RValue_InitBool(out, false);
    if (strict) Error_Show("Trying to delete a non-configurable variable in a strict mode script.");
}
