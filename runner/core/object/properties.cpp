// Lookups, writes and comparisons of members by name.
#include "runner/core/object/properties.h"

#include <cmath>
#include <cstring>

#include "runner/core/array/arguments.h"
#include "runner/core/array/indexed_access.h"
#include "runner/core/error/error.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/object/accessor.h"
#include "runner/core/object/object_base.h"
#include "runner/core/object/object_cells.h"
#include "runner/core/object/object_runtime_hooks.h"
#include "runner/core/value/conversions.h"
#include "runner/core/value/value_text.h"
#include "runner/core/variable_names.h"

namespace {

bool IsSet(const RValue* value) { return RValue_Kind(value) != VALUE_UNSET; }

bool HasClass(const OVObjectBase* object, const char* name)
{
    return object->m_pClassName != nullptr && std::strcmp(object->m_pClassName, name) == 0;
}

// The redefinition of an own member of the two element classes reaches their
// stores; every other object uses its define hook chain.
void RedefineByClass(OVObjectBase* object, const char* name, RValue* value, bool throwFlag)
{
    if (HasClass(object, "Array")) {
        ArrayObject_Put(object, value, name);
    } else if (HasClass(object, "Arguments")) {
        Arguments_DefineHook(object, name, value, throwFlag);
    } else {
        ObjectDefineHook define = Object_NearestDefineHook(object);
        (define != nullptr ? define : Object_DefaultDefineHook)(object, name, value, throwFlag);
    }
}

// Bools are left out, so JS_SameValue answers false even for two equal bools.
bool IsNonBoolNumberKind(uint32_t kind)
{
    return kind == VALUE_REAL || kind == VALUE_INT32 || kind == VALUE_INT64 || kind == VALUE_REF;
}

// Expects one of the kinds accepted above. An int64 is widened to double, so beyond 2^53
// neighbouring integers can become equal.
double HeldNumberOf(const RValue* value)
{
    switch (RValue_Kind(value)) {
    case VALUE_INT32:
    case VALUE_REF: return value->v32;
    case VALUE_INT64: return static_cast<double>(value->v64);
    default: return value->real;
    }
}

int32_t ElementIndexOf(const RValue* key)
{
    // Reals are truncated here, so 2.9 selects element 2; other kinds go through the hook, and
    // without one they select element 0.
    if (RValue_Kind(key) == VALUE_REAL) return Real_TruncateToInt32(key->real);
    return g_ObjectRuntimeHooks.argInt32 != nullptr ? g_ObjectRuntimeHooks.argInt32(key, 0) : 0;
}

// A key as a member name: a string's own text, anything else its text form.
class KeyName {
public:
    // A string key is only borrowed and must outlive this object. For other kinds m_text owns the
    // built text; it stays null for strings, so the destructor frees only what was made here.
    explicit KeyName(const RValue* key)
    {
        if (RValue_Kind(key) == VALUE_STRING) {
            m_name = RValue_GetStringOrEmpty(key);
            return;
        }
        char* cursor = nullptr;
        int32_t capacity = 0;
        RValue_AppendString(&cursor, &m_text, &capacity, key);
        m_name = m_text;
    }
    ~KeyName() { MM_Free(m_text); }
    // A copy would free the same buffer a second time.
    KeyName(const KeyName&) = delete;
    KeyName& operator=(const KeyName&) = delete;

    const char* Get() const { return m_name; }

private:
    char* m_text = nullptr;
    const char* m_name = nullptr;
};

}  // namespace

// The hook may be found on a prototype but is called with the object itself, so the answer
// concerns this object alone.
void JS_GetOwnProperty(OVObjectBase* object, RValue* out, const char* name)
{
    ObjectGetHook get = Object_NearestGetHook(object);
    if (get != nullptr) {
        get(object, out, name);
        return;
    }
    RValue_InitUnset(out);
    // Clearing the flags as well makes attribute tests on a missing member find no bits.
    out->flags = 0;
}

void JS_GetProperty(OVObjectBase* object, RValue* out, const char* name)
{
    for (OVObjectBase* holder = object; holder != nullptr; holder = holder->m_pPrototype) {
        JS_GetOwnProperty(holder, out, name);
        // The nearest set member hides those further up; an unset one lets the search go on.
        if (IsSet(out)) return;
    }
    RValue_InitUnset(out);
    out->flags = 0;
}

void JS_GetPropertyValue(OVObjectBase* object, RValue* out, const char* name)
{
    // Borrowed bits that are never released here. An accessor's getter receives the original
    // object, even if the accessor was found on a prototype.
    RValue found;
    JS_GetProperty(object, &found, name);
    if (Accessor_IsAccessor(&found))
        Accessor_Get(object, out, &found);
    else
        RValue_CopyConstruct(out, &found);
}

// The object must not be null, as its prototype is read without a check. A member holding
// undefined still counts as present.
bool JS_HasProperty(OVObjectBase* object, const char* name)
{
    RValue found;
    JS_GetOwnProperty(object, &found, name);
    if (IsSet(&found)) return true;
    if (object->m_pPrototype == nullptr) return false;
    JS_GetProperty(object->m_pPrototype, &found, name);
    return IsSet(&found);
}

// An own member decides by itself: an accessor by having a setter, a value by its writable bit, so
// flags 0x6 permit the write and 0x2 refuse it. Without one, a read-only value on a prototype
// blocks the write, and otherwise the object has to be extensible.
bool JS_CanPut(OVObjectBase* object, const char* name)
{
    RValue own;
    JS_GetOwnProperty(object, &own, name);
    if (IsSet(&own)) {
        if (RValue_Kind(&own) == VALUE_ACCESSOR) return Accessor_HasSetter(&own);
        return (own.flags & MEMBER_WRITABLE) != 0;
    }
    if (object->m_pPrototype == nullptr) return object->IsExtensible();
    RValue inherited;
    JS_GetProperty(object->m_pPrototype, &inherited, name);
    // An inherited accessor is not judged by its setter here; it falls through to the extensible
    // test.
    if (IsSet(&inherited) && RValue_Kind(&inherited) != VALUE_ACCESSOR) return (inherited.flags & MEMBER_WRITABLE) != 0;
    return object->IsExtensible();
}

void JS_Put(OVObjectBase* object, RValue* value, const char* name, bool throwFlag)
{
    if (!JS_CanPut(object, name)) {
        if (throwFlag) Error_Show("NoMessage");
        return;
    }
    // The caller's value is left as it is: the attributes travel in a bitwise copy.
    RValue defined = *value;
    RValue own;
    JS_GetOwnProperty(object, &own, name);
    if (IsSet(&own) && RValue_Kind(&own) != VALUE_ACCESSOR) {
        // The member keeps its own attributes whatever flags the value came with: writing over a
        // member with 0x4 asks the define step for 0x4 again, so only the value can change.
        defined.flags = own.flags & MEMBER_ATTRIBUTES;
        RedefineByClass(object, name, &defined, throwFlag);
        return;
    }
    RValue found;
    JS_GetProperty(object, &found, name);
    // Reached with an own or an inherited accessor; the setter is given the object written to, not
    // the prototype that holds the accessor.
    if (Accessor_IsAccessor(&found)) {
        // A copy: a setter-less accessor clears the value it is given, and
        // the member found may belong to a prototype others share.
        RValue accessor = found;
        Accessor_Set(object, value, &accessor);
        return;
    }
    // A new member, whatever the class: an index name past an element store
    // becomes a named member and leaves the store as it is.
    defined.flags = MEMBER_ATTRIBUTES;
    // An inherited plain value also ends up here: the object gains its own member, which hides the
    // prototype's and leaves it unchanged.
    ObjectDefineHook define = Object_NearestDefineHook(object);
    (define != nullptr ? define : Object_DefaultDefineHook)(object, name, &defined, throwFlag);
}

bool JS_GetIndexedMember(const RValue* objectValue, const RValue* key, RValue* out)
{
    // Done before any return, so out is a valid value even when the answer is false.
    RValue_InitUndefined(out);
    if (objectValue->kind != VALUE_OBJECT || objectValue->obj == nullptr) return false;
    OVObjectBase* object = objectValue->obj;
    if (HasClass(object, "Array")) {
        // An "Array" answers true whether or not the element exists. With three elements, index 3,
        // index -1 or an undefined key all give true and leave out undefined.
        if (RValue_Kind(key) == VALUE_UNDEFINED) return true;
        const int32_t index = ElementIndexOf(key);
        const OVObjectBase* store = ElementStore_Of(object);
        if (store != nullptr && index >= 0 && index < store->m_slotCount)
            RValue_CopyConstruct(out, &store->m_pSlots[index]);
        return true;
    }
    const KeyName name(key);
    const int32_t id = Variable_LookupInstanceId(name.Get());
    // A negative id means the name was never registered, so no object can have such a member.
    const RValue* cell = id < 0 ? nullptr : VariableCell_Find(object, id);
    if (cell == nullptr || !IsSet(cell)) return false;
    RValue_CopyConstruct(out, cell);
    return true;
}

bool JS_SameValue(const RValue* x, const RValue* y)
{
    const uint32_t kind = RValue_Kind(x);
    // Kinds are compared before numbers, so an int32 1 and a real 1.0 are not the same.
    if (kind != RValue_Kind(y)) return false;
    if (IsNonBoolNumberKind(kind)) {
        const double a = HeldNumberOf(x);
        const double b = HeldNumberOf(y);
        // Zero and minus zero pass as the same value.
        return !std::isnan(a) && a == b;
    }
    switch (kind) {
    case VALUE_STRING: return std::strcmp(RValue_TextOrEmpty(x), RValue_TextOrEmpty(y)) == 0;
    case VALUE_UNDEFINED:
    case VALUE_NULL: return true;
    case VALUE_OBJECT: return x->obj == y->obj;
    default: return false;
    }
}
