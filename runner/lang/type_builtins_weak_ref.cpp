// Weak references to structs and instances: made, asked whether their target
// lives, and asked the same of a range of an array of them.
#include <algorithm>

#include "runner/core/error/error.h"
#include "runner/core/object/object_base.h"
#include "runner/core/object/weak_ref.h"
#include "runner/lang/type_builtins.h"
#include "runner/lang/type_builtins_internal.h"
#include "runner/script/argument_getters.h"

using namespace type_builtins;

namespace {

const CWeakRef* WeakRefOf(const RValue* value)
{
    const OVObjectBase* object = HeldObject(value);
    if (object == nullptr || object->m_objectKind != OBJECT_KIND_WEAKREF) return nullptr;
    return static_cast<const CWeakRef*>(object);
}

}  // namespace

void F_WeakRefCreate(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    if (argc != 1) {
        Error_Show("incorrect number of arguments to weak_ref_create");
        return;
    }
    OVObjectBase* target = HeldObject(&args[0]);
    if (target == nullptr) {
        Error_Show("invalid argument passed to weak_ref_create");
        return;
    }
    auto* weakRef = new CWeakRef();
    CWeakRef_SetTarget(weakRef, target);
    // The target clears the weak reference when it is freed.
    OVObjectBase_AddWeakRef(target, weakRef);
    RValue_InitObject(&result, weakRef);
    result.flags = 0;
}

void F_WeakRefAlive(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    if (argc != 1) {
        Error_Show("incorrect number of arguments to weak_ref_alive");
        return;
    }
    if (const CWeakRef* weakRef = WeakRefOf(&args[0])) SetBool(result, weakRef->m_pTarget != nullptr);
}

void F_WeakRefAnyAlive(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    if (argc < 1 || argc > 3) {
        Error_Show("incorrect number of arguments to weak_ref_any_alive");
        return;
    }
    if (RValue_Kind(&args[0]) != VALUE_ARRAY) {
        Error_Show("first argument to weak_ref_any_alive is not an array");
        return;
    }
    const RefArray* array = args[0].arr;
    if (array == nullptr || array->m_pItems == nullptr) {
        Error_Show("array passed to weak_ref_any_alive is invalid");
        return;
    }
    int64_t offset = argc > 1 ? Arg_GetInt32(args, 1) : 0;
    int64_t length = argc > 2 ? Arg_GetInt32(args, 2) : array->m_length;
    // A negative offset shortens the range rather than counting from the end.
    if (offset < 0) {
        length += offset;
        offset = 0;
    }
    length = std::min(length, array->m_length - offset);
    if (offset >= array->m_length || length < 1) return;

    // Every element is looked at: one that is no weak reference spoils the
    // answer for good, even after a live one was seen.
    SetBool(result, false);
    bool spoiled = false;
    for (int64_t i = offset; i < offset + length; ++i) {
        const CWeakRef* weakRef = WeakRefOf(&array->m_pItems[i]);
        if (weakRef == nullptr) {
            spoiled = true;
            RValue_InitUndefined(&result);
        } else if (!spoiled && weakRef->m_pTarget != nullptr) {
            SetBool(result, true);
        }
    }
}
