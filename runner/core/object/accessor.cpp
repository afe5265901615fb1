/*
 * Builds getter and setter pairs as two-slot objects and runs them when a property is read or
 * written. Accessor_Create stores each method in its slot, and Accessor_Get and Accessor_Set look
 * it up again and pass it to one shared dispatcher. That dispatcher picks the calling convention
 * from whichever routine the method carries. A slot without a usable method is left unset, which
 * the lookup reports as null.
 */
#include "runner/core/object/accessor.h"

#include "runner/core/gc/gc.h"
#include "runner/core/object/object_base.h"
#include "runner/core/object/object_runtime_bytecode.h"
#include "runner/core/object/object_runtime_internal.h"
#include "runner/core/object/script_ref.h"
#include "runner/core/routine_arguments.h"
#include "runner/core/variable_names.h"

namespace {

constexpr int32_t kGetterSlot = 0;
constexpr int32_t kSetterSlot = 1;

// The cell is written field by field with kind VALUE_ACCESSOR even when the method came in as
// VALUE_OBJECT, because SlotMethod accepts no other kind.
void FillSlot(OVObjectBase* accessor, int32_t slot, const RValue* method)
{
    RValue* cell = &accessor->m_pSlots[slot];
    const uint32_t kind = RValue_Kind(method);
    if ((kind != VALUE_OBJECT && kind != VALUE_ACCESSOR) || !Object_IsMethod(method->obj)) {
        RValue_InitUnset(cell);
        return;
    }
    cell->obj = method->obj;
    cell->flags = 0;
    cell->kind = VALUE_ACCESSOR;
    // Follows the store, so the collector hears of the new reference from accessor to method.
    GC_WriteBarrier(accessor, method->obj);
}

// Null means there is nothing to call: no object, no slot array, a slot past the count, or a cell
// that FillSlot left unset.
CScriptRef* SlotMethod(const RValue* accessor, int32_t slot)
{
    const OVObjectBase* object = accessor->obj;
    if (object == nullptr || object->m_pSlots == nullptr || slot >= object->m_slotCount) return nullptr;
    const RValue* cell = &object->m_pSlots[slot];
    if (RValue_Kind(cell) != VALUE_ACCESSOR || !Object_IsMethod(cell->obj)) return nullptr;
    return static_cast<CScriptRef*>(cell->obj);
}

CppBuiltinAccessorRoutine CppBuiltinOf(CScriptRef* method)
{
    const int32_t id = Variable_LookupInstanceId("[[Call_Cpp_Builtin]]");
    const RValue* cell = id < 0 ? nullptr : OVObjectBase_FindOwnVar(method, id);
    if (cell == nullptr || RValue_Kind(cell) != VALUE_PTR) return nullptr;
    return reinterpret_cast<CppBuiltinAccessorRoutine>(cell->ptr);
}

// out is initialised; the argument, when there is one, is a private copy.
void RunAccessorMethod(OVObjectBase* self, RValue* out, CScriptRef* method, int32_t argc, RValue* args)
{
    GCContextScope context(self);
    // The first routine present wins, in the order bytecode, native, compiled, then the C++
    // built-in, so the variable lookup is made only when the other three are absent.
    if (method->m_pScript != nullptr) {
        Accessor_RunBytecode(self, out, method, argc, args);
    } else if (method->m_pNativeRoutine != nullptr) {
        Routine_CallBuiltin(method->m_pNativeRoutine, method->m_nativeArgumentCount, *out, AsInstance(self),
                            AsInstance(self), argc, args);
    } else if (method->m_pCompiledRoutine != nullptr) {
        // This runner's own methods are compiled code: they serve as accessors too.
        RValue* pointer = args;
        // One pointer serves as the whole argument array because argc is 0 or 1 here; for a getter
        // it is null.
        method->m_pCompiledRoutine(AsInstance(self), AsInstance(self), out, argc, &pointer);
    } else if (CppBuiltinAccessorRoutine routine = CppBuiltinOf(method)) {
        // This convention has a single value parameter: the argument for a setter, or the result
        // to fill for a getter.
        routine(AsInstance(self), argc, argc > 0 ? args : out);
    }
}

}  // namespace

void Accessor_Create(RValue* result, const RValue* getter, const RValue* setter)
{
    OVObjectBase* accessor = OVObjectBase_Alloc(2, VALUE_UNSET, OBJECT_KIND_ACCESSOR, true);
    // A pooled accessor may still carry what its last life gave it.
    accessor->m_pPrototype = nullptr;
    accessor->m_pClassName = nullptr;
    FillSlot(accessor, kGetterSlot, getter);
    FillSlot(accessor, kSetterSlot, setter);
    result->obj = accessor;
    result->flags = 0;
    result->kind = VALUE_ACCESSOR;
}

bool Accessor_IsAccessor(const RValue* value)
{
    // The value kind alone is not enough, since slot cells holding plain methods carry it too; the
    // object's own kind tells them apart.
    return RValue_Kind(value) == VALUE_ACCESSOR && value->obj != nullptr &&
           value->obj->m_objectKind == OBJECT_KIND_ACCESSOR;
}

bool Accessor_HasSetter(const RValue* accessor)
{
    return Accessor_IsAccessor(accessor) && SlotMethod(accessor, kSetterSlot) != nullptr;
}

void Accessor_Get(OVObjectBase* self, RValue* out, const RValue* accessor)
{
    // Set before any check, so a value that is no accessor, or one lacking a getter, reads as
    // undefined. For the same reason out must not be the accessor's own cell.
    RValue_InitUndefined(out);
    if (!Accessor_IsAccessor(accessor)) return;
    CScriptRef* getter = SlotMethod(accessor, kGetterSlot);
    if (getter != nullptr) RunAccessorMethod(self, out, getter, 0, nullptr);
}

void Accessor_Set(OVObjectBase* self, const RValue* value, RValue* accessor)
{
    if (!Accessor_IsAccessor(accessor)) return;
    CScriptRef* setter = SlotMethod(accessor, kSetterSlot);
    if (setter == nullptr) {
        // With no setter the write drops the accessor itself and leaves undefined in its cell;
        // value is not stored.
        RValue_Release(accessor);
        RValue_InitUndefined(accessor);
        return;
    }
    HeldValue argument;
    // The setter gets its own copy, so assigning to its argument does not alter the caller's
    // value.
    RValue_CopyConstruct(&argument.value, value);
    HeldValue ignored;
    RunAccessorMethod(self, &ignored.value, setter, 1, &argument.value);
}
