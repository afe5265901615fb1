// ref_create: game code's way to make a debug reference.
#include "runner/core/error/error.h"
#include "runner/core/value/conversions.h"
#include "runner/core/value/value.h"
#include "runner/core/variable_names.h"
#include "runner/debug/debug_refs.h"
#include "runner/lang/lang_hooks.h"

namespace {

bool IsRefOf(const RValue* value, uint32_t type)
{
    // The kind is tested first because a reference type has meaning only for a value that is a
    // reference.
    return RValue_Kind(value) == VALUE_REF && RValue_RefType(value) == type;
}

// The reference a dbgref handle names; null for a stale or foreign index.
DbgRef* RefOf(const RValue* value) { return DbgRef_Find(RValue_RefIndex(value)); }

void SetResult(RValue& result, int32_t index)
{
    // A negative index leaves the result as the caller set it.
    if (index >= 0) RValue_InitRefTyped(&result, REFTYPE_DBGREF, index);
}

// ref_create(dbgref [, variable name or index or dbgref [, index]]).
void FromParent(RValue& result, DbgRef* parent, int32_t argc, RValue* args)
{
    // With no second argument the new reference stands for the parent's own value.
    if (argc < 2) {
        SetResult(result, DbgRef_CreateIndexed(parent, DBGREF_NO_INDEX));
        return;
    }
    const RValue* second = &args[1];
    // The second argument's kind picks the shape: a dbgref makes a keyed element, a string a
    // member, and anything else is converted to an element index.
    if (RValue_Kind(second) == VALUE_REF) {
        if (RValue_RefType(second) != REFTYPE_DBGREF) {
            Error_Show("argument 1 invalid handle, expecting dbgref got %s", RefType_Name(RValue_RefType(second)));
            return;
        }
        DbgRef* key = RefOf(second);
        if (key == nullptr) {
            Error_Show("Unable to create a ref");
            return;
        }
        SetResult(result, DbgRef_CreateKeyed(parent, key));
        return;
    }
    if (RValue_Kind(second) == VALUE_STRING) {
        // The name is looked up without an object, because the parent is not resolved at creation;
        // what it holds is found at each read or write.
        const int32_t variable = Variable_InstanceIdByName(nullptr, RValue_GetStringOrEmpty(second));
        const int32_t index = argc > 2 ? RValue_ToInt32(&args[2]) : DBGREF_NO_INDEX;
        SetResult(result, DbgRef_CreateMember(parent, variable, index));
        return;
    }
    int32_t index = RValue_ToInt32(second);
    // A third argument replaces the second as the index: (ref, 4, 2) designates element 2. A
    // negative one stands for no index, hence the parent's whole value.
    if (argc > 2) {
        index = RValue_ToInt32(&args[2]);
        if (index < 0) index = DBGREF_NO_INDEX;
    }
    SetResult(result, DbgRef_CreateIndexed(parent, index));
}

// The object argument 0 names: a struct itself, else the first instance of
// an instance id or object index.
OVObjectBase* TargetOf(CInstance* self, CInstance* other, const RValue* value)
{
    if (RValue_Kind(value) == VALUE_OBJECT) return value->obj;
    // A reference is reduced to its bare index, so an instance or object handle and a plain number
    // go through the same lookup.
    const int32_t target = RValue_Kind(value) == VALUE_REF ? RValue_RefIndex(value) : RValue_ToInt32(value);
    return LangHooks_FirstInstance(self, other, target);
}

}  // namespace

void F_RefCreate(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    // Dbgrefs are dealt with first, so the next test can reject all reference kinds but instance
    // and object. Without that test, a handle of another kind would have its index taken for an
    // instance or object number.
    if (argc >= 1 && IsRefOf(&args[0], REFTYPE_DBGREF)) {
        DbgRef* parent = RefOf(&args[0]);
        if (parent == nullptr) {
            Error_Show("Unable to create a ref");
            return;
        }
        FromParent(result, parent, argc, args);
        return;
    }
    if (argc >= 1 && RValue_Kind(&args[0]) == VALUE_REF && !IsRefOf(&args[0], REFTYPE_INSTANCE) &&
        !IsRefOf(&args[0], REFTYPE_OBJECT)) {
        Error_Show("argument 0 invalid handle, expecting dbgref got %s", RefType_Name(RValue_RefType(&args[0])));
        return;
    }
    OVObjectBase* object = argc >= 1 ? TargetOf(self, other, &args[0]) : nullptr;
    // A missing object is an error with two arguments but accepted with three; the root is then
    // created with an empty target and does not resolve. The count is tested before args[1] is
    // read below.
    if (argc < 2 || (object == nullptr && argc < 3)) {
        Error_Show("Unable to create a ref");
        return;
    }
    int32_t variable = -1;
    const char* name = nullptr;
    // Both the id and the name are needed, the id to reach the variable and the name to label the
    // reference, so whichever was passed is used to look up the other.
    if (RValue_Kind(&args[1]) == VALUE_STRING) {
        name = RValue_GetStringOrEmpty(&args[1]);
        variable = Variable_InstanceIdByName(object, name);
    } else {
        variable = RValue_ToInt32(&args[1]);
        name = Variable_NameById(object, variable);
    }
    if (argc < 3) {
        SetResult(result, DbgRef_CreateRoot(name, object, variable, DBGREF_NO_INDEX));
    } else if (IsRefOf(&args[2], REFTYPE_DBGREF) && RefOf(&args[2]) != nullptr) {
        SetResult(result, DbgRef_CreateRootKeyed(name, object, variable, RefOf(&args[2])));
    } else {
        SetResult(result, DbgRef_CreateRoot(name, object, variable, RValue_ToInt32(&args[2])));
    }
}
