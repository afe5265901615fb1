// Variable stores: pop per instance code, its prepared form into a local,
// and dup.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "runner/bytecode/vm_frames.h"
#include "runner/bytecode/vm_handlers.h"
#include "runner/bytecode/vm_stack_items.h"
#include "runner/bytecode/vm_target_hooks.h"
#include "runner/bytecode/vm_value_forms.h"
#include "runner/bytecode/vm_variables.h"
#include "runner/bytecode/vm_verify.h"
#include "runner/core/array/array_access.h"
#include "runner/core/array/indexed_access.h"
#include "runner/core/error/error.h"
#include "runner/core/gc/gc.h"
#include "runner/core/object/accessor.h"
#include "runner/core/object/object_base.h"
#include "runner/core/object/object_cells.h"
#include "runner/core/object/object_runtime_exceptions.h"
#include "runner/core/object/properties.h"
#include "runner/core/value/conversions.h"
#include "runner/core/value/js_conversions.h"
#include "runner/core/variable_names.h"
#include "runner/lang/internal_builtins.h"
#include "runner/script/builtin_variables.h"
#include "runner/script/code.h"
#include "runner/script/variable_globals.h"
#include "runner/script/vm_switches.h"

namespace {

// A store into an object; an instance's built-in variables go through their
// setters (the layer above), a struct's cells directly.
bool StoreObject(OVObjectBase* object, const VMVariableRef& ref, RValue* value)
{
    if (object == nullptr) return false;
    // A struct's own member without an index takes the value as the object
    // layer's store gives it one, without the hook's questions for instances.
    if (object->m_objectKind == OBJECT_KIND_STRUCT && ref.index == ARRAY_INDEX_NO_INDEX) {
        // Find does not create: a member the struct lacks yet falls through to the hook or the
        // general store below.
        if (RValue* cell = VariableCell_Find(object, ref.id)) {
            GCContextScope collector(object);
            Value_SetIndexed(cell, value, object, ARRAY_INDEX_NO_INDEX);
            return true;
        }
    }
    // The hook, when installed, decides the outcome. Without one the cell is created on demand and
    // written directly.
    if (g_VMTargetHooks.setOnObject != nullptr) return g_VMTargetHooks.setOnObject(object, ref.id, ref.index, value);
    GCContextScope collector(object);
    Value_SetIndexed(VariableCell_GetOrCreate(object, ref.id), value, object, ref.index);
    return true;
}

// Owner and self can differ: the collector scope gets the object that holds the cell, while the
// store itself gets the running instance. Statics and locals depend on this split.
bool StoreCell(RValue* cell, OVObjectBase* owner, OVObjectBase* self, const VMVariableRef& ref, RValue* value)
{
    GCContextScope collector(owner);
    Value_SetIndexed(cell, value, self, ref.index);
    return true;
}

uint8_t* PushBoolValue(uint8_t* sp, bool flag)
{
    RValue value;
    RValue_InitBool(&value, flag);
    return VM_PushValue(sp, &value);
}

// Stores into container[key], or deletes that key. A container that cannot be resolved is reported
// here and still returns true, because false would make Pop raise its own error on top.
bool StoreContainer(RValue* container, RValue* key, const VMVariableRef& ref, RValue* value, bool remove,
                    uint8_t** sp, VMContext* context)
{
    const uint32_t kind = RValue_Kind(container);
    if (kind == VALUE_ARRAY && container->arr != nullptr) {
        if (remove) return true;
        GCContextScope collector(context->self);
        // An array key goes through a real and is then truncated, so a key of 2.9 addresses
        // element 2.
        Array_SetElement(container->arr, value, context->self, Real_TruncateToInt32(RValue_ToReal(key)));
        return true;
    }
    if ((kind == VALUE_OBJECT || kind == VALUE_PTR) && container->obj != nullptr) {
        OVObjectBase* object = container->obj;
        RValue name;
        JS_ToString(&name, key);
        if (RValue_Kind(&name) != VALUE_STRING) {
            RValue_Release(&name);
            Error_Show("could not convert array-style access key to a string");
            return true;
        }
        // The text belongs to name, so name is released only after the last use of text below.
        const char* text = RValue_GetStringOrEmpty(&name);
        if (remove) {
            RValue result;
            RValue_InitBool(&result, false);
            // The delete result starts as false and is pushed even when the object has no delete
            // hook, so the stack always gains one value here.
            if (object->m_deleteHook != nullptr) object->m_deleteHook(object, &result, text, false);
            *sp = VM_PushValue(*sp, &result);
        } else {
            // A negative id means the name has no instance variable; cell then stays null and the
            // store goes by name through JS_Put.
            const int32_t id = Variable_FindInstanceId(object, text);
            RValue* cell = id >= 0 ? VariableCell_Find(object, id) : nullptr;
            GCContextScope collector(object);
            // A cell holding an accessor object must be written through its setter. A plain store
            // would replace the accessor itself.
            if (cell != nullptr && RValue_Kind(cell) == VALUE_OBJECT && cell->obj != nullptr &&
                cell->obj->m_objectKind == OBJECT_KIND_ACCESSOR)
                Accessor_Set(object, value, cell);
            else
                JS_Put(object, value, text, false);
        }
        RValue_Release(&name);
        return true;
    }
    // With ignoreBadRefs set the store is dropped silently; otherwise the message names the
    // container's kind and the key.
    if (!g_VMSwitches.ignoreBadRefs) {
        RValue keyText;
        JS_ToString(&keyText, key);
        Error_Show("Variable %s[%s](%d, %d) cannot be resolved.", RValue_KindName(container),
                   RValue_GetStringOrEmpty(&keyText), ref.id, ref.index);
        RValue_Release(&keyText);
    }
    (void)context;
    return true;
}

// Handles the holder that code -9 leaves on the stack: either an object, stored into directly, or
// a value that names a target by number. As in StoreContainer, true means handled or already
// reported.
bool StoreInstanceValue(RValue* holder, const VMVariableRef& ref, RValue* value, VMContext* context)
{
    const uint32_t kind = RValue_Kind(holder);
    if ((kind == VALUE_OBJECT || kind == VALUE_PTR) && holder->obj != nullptr)
        return StoreObject(holder->obj, ref, value);
    if (kind == VALUE_REAL || kind == VALUE_STRING || kind == VALUE_INT32 || kind == VALUE_INT64 ||
        kind == VALUE_BOOL || kind == VALUE_REF) {
        // The number names its target as the read's does: the first that the
        // instance iterator yields for it, negative numbers included.
        const int32_t target = RValue_ToInt32(holder);
        OVObjectBase* found = g_VMTargetHooks.firstOfTarget != nullptr
                                  ? g_VMTargetHooks.firstOfTarget(VM_AsInstance(context->self),
                                                                  VM_AsInstance(context->other), target)
                                  : nullptr;
        // A missing hook and a target without instances end the same way, with this message and no
        // store.
        if (found == nullptr) {
            Error_Show("Unable to find instance for object index %d", target);
            return true;
        }
        return StoreObject(found, ref, value);
    }
    if (!g_VMSwitches.ignoreBadRefs)
        Error_Show("Variable %s.%s(%d, %d) cannot be resolved.", RValue_KindName(holder),
                   VM_VariableName(context, ref.id), ref.id, ref.index);
    return true;
}

// The store by instance code; false when it failed.
bool Store(VMVariableRef& ref, RValue* value, bool remove, uint8_t* holders, uint8_t** sp, VMContext* context)
{
    if (remove && (ref.code == -9 || ref.code == -10)) {
        // This is a peek without a release: the cases below read the same bytes again and release
        // them there.
        const RValue holder = VM_ValueAt(holders);
        if (RValue_Kind(&holder) == VALUE_UNSET) {
            JS_ThrowReferenceError("Cannot find variable to delete");
            return true;
        }
    }
    switch (ref.code) {
    case -16: {
        // False here and in the cases below leaves the message to Pop, which words it as a failed
        // variable set.
        if (context->code == nullptr) return false;
        OVObjectBase* statics = Code_GetStatics(context->code);
        if (statics == nullptr) return false;
        return StoreCell(VariableCell_GetOrCreate(statics, ref.id), statics, context->self, ref, value);
    }
    case -15: {
        int32_t n = 0;
        // The number must lie in 0 to argumentCount - 1: with two arguments, 0 and 1 are accepted
        // and 2 fails.
        if (!VM_ArgumentNumber(&ref, &n) || n < 0 || n >= context->argumentCount) return false;
        return StoreCell(&context->arguments[n], context->self, context->self, ref, value);
    }
    case -13: {
        if (remove) {
            *sp = PushBoolValue(*sp, false);
            return true;
        }
        RValue* cell = nullptr;
        // A zero second byte makes the low byte an argument index: id 0x0003 is argument 3, while
        // 0x0102 goes to the scope lookup.
        if (((ref.id >> 8) & 0xff) == 0) {
            const int32_t n = ref.id & 0xff;
            if (n < context->argumentCount) cell = &context->arguments[n];
        } else {
            bool reported = false;
            cell = VM_ScopeVariable(ref, context, &reported);
            // The lookup has already raised its error, so true keeps Pop from adding a second one.
            if (reported) return true;
        }
        if (cell == nullptr) return false;
        // The old content is released before the cell is built anew as a copy. Pop still owns
        // value and releases it afterwards.
        RValue_Release(cell);
        RValue_CopyConstruct(cell, value);
        return true;
    }
    case -10: {
        // The container lies at the lower address and the key 16 bytes above it. Both are taken
        // out of the stack before a delete result may be pushed over those bytes.
        RValue container = VM_ValueAt(holders);
        RValue key = VM_ValueAt(holders + 16);
        const bool ok = StoreContainer(&container, &key, ref, value, remove, sp, context);
        RValue_Release(&container);
        RValue_Release(&key);
        return ok;
    }
    case -9: {
        RValue holder = VM_ValueAt(holders);
        const bool ok = remove ? true : StoreInstanceValue(&holder, ref, value, context);
        RValue_Release(&holder);
        return ok;
    }
    case -8:
        // A declared global wins over a member of self with the same id; undeclared ids go to
        // self.
        if (Variable_IsGlobalDeclared(ref.id)) {
            Variable_SetGlobal(ref.id, ref.index, value);
            return true;
        }
        return StoreObject(context->self, ref, value);
    case -7: {
        OVObjectBase* locals = VM_FrameLocals(context);
        if (remove) {
            // The lookup must not create the local, or the question itself would add it. True is
            // pushed only for a local that exists and holds undefined.
            RValue* cell = VM_LocalCell(locals, ref.id, false);
            *sp = PushBoolValue(*sp, cell != nullptr && RValue_Kind(cell) == VALUE_UNDEFINED);
            return true;
        }
        // A frame without locals, or with no slots in them, swallows the store and counts as
        // success.
        if (locals == nullptr || locals->m_slotCount == 0) return true;
        return StoreCell(VM_LocalCell(locals, ref.id, true), locals, context->self, ref, value);
    }
    case -6:
        // The order decides the target: declared globals first, then ids in the built-in range,
        // which ends at 9999 inclusive, and self for whatever is left.
        if (Variable_IsGlobalDeclared(ref.id)) {
            Variable_SetGlobal(ref.id, ref.index, value);
            return true;
        }
        if (ref.id >= VM_ArgumentRelativeId() && ref.id <= 9999) {
            const BuiltinVariable* row = BuiltinVar_Row(ref.id);
            if (row == nullptr || !row->writable) {
                Error_Show("unable to set built in variable %s\n", VM_VariableName(context, ref.id));
                return true;
            }
            return BuiltinVar_Set(VM_AsInstance(context->self), ref.id, ref.index, value);
        }
        return StoreObject(context->self, ref, value);
    case -5: Variable_SetGlobal(ref.id, ref.index, value); return true;
    case -2: return StoreObject(context->other, ref, value);
    case -1: return StoreObject(context->self, ref, value);
    default: break;
    }
    // Negative codes without a case above, such as -4, are errors. Zero and positive codes name a
    // target and go to the hook; without a hook the store fails.
    if (ref.code < 0) {
        VM_Error(context, "Pop :: Execution Error - Variable references invalid object (%d).%s", ref.code,
                 VM_VariableName(context, ref.id));
        return true;
    }
    return g_VMTargetHooks.setOnTarget != nullptr && g_VMTargetHooks.setOnTarget(ref.code, ref.id, ref.index, value);
}

// The value of type t2; false for a type a pop cannot take.
bool ReadValue(uint32_t t1, uint32_t t2, uint8_t** sp, RValue* value, bool* remove)
{
    // Reads the value and moves sp past it. The delete and undefined types have no bytes on the
    // stack, so sp stays put for them, and they are accepted only when t1 is the variable type.
    switch (t2) {
    case VM_TYPE_DOUBLE:
    case VM_TYPE_INT32:
    case VM_TYPE_BOOL:
    case VM_TYPE_VARIABLE:
    case VM_TYPE_STRING: *sp = VM_ReadOperand(value, t2, *sp); return true;
    case VM_TYPE_INT64:
        if (t1 == VM_TYPE_VARIABLE) {
            // The raw 8 bytes become a full value: initialising first sets the remaining fields,
            // then the payload and kind are filled in.
            RValue_InitUndefined(value);
            value->v64 = VM_Peek<int64_t>(*sp);
            value->kind = VALUE_INT64;
            *sp += 8;
        } else {
            *sp = VM_ReadOperand(value, t2, *sp);
        }
        return true;
    case VM_TYPE_DELETE:
        if (t1 != VM_TYPE_VARIABLE) return false;
        *remove = true;
        RValue_InitUndefined(value);
        return true;
    case VM_TYPE_UNDEFINED:
        if (t1 != VM_TYPE_VARIABLE) return false;
        // The undefined type stores an unset value, unlike delete above, whose value is a mere
        // undefined placeholder.
        RValue_InitUnset(value);
        return true;
    default: return false;
    }
}

// Moves the top item of s bytes below the next d bytes, then shifts sp. Both distances are signed
// bytes counted in units of 4. With s = 16 and a low byte of 4, d is 16 and two whole values swap;
// a second byte of 0xFE gives move = -8, which opens 8 bytes.
uint8_t* Rotate(uint32_t word, uint8_t* sp)
{
    const int32_t s = VM_StackWidth(VM_Type2(word));
    const int32_t d = 4 * static_cast<int8_t>(word & 0xff);
    const int32_t move = 4 * static_cast<int8_t>((word >> 8) & 0xff);
    if (s > 0 && d > 0) {
        // The item width has to fit these 16 bytes. The shift uses memmove because its source and
        // target overlap when d is larger than s.
        uint8_t saved[16];
        std::memcpy(saved, sp, static_cast<size_t>(s));
        std::memmove(sp, sp + s, static_cast<size_t>(d));
        std::memcpy(sp + d, saved, static_cast<size_t>(s));
    }
    // Bytes the move uncovers are read as items: stale ones could name
    // released records.
    if (move < 0) std::memset(sp + move, 0, static_cast<size_t>(-move));
    return sp + move;
}

// A whole value stored into a struct's own member named in the operand
// without an index, the struct under it on the stack (pop.v.v of instance
// code -9): done without the general store's frame, as that store does it.
// False leaves the store to the general form.
bool QuickStore(uint32_t word, uint8_t* sp, const uint8_t* operand, VMContext* context)
{
    if (VM_Type1(word) != VM_TYPE_VARIABLE || VM_Type2(word) != VM_TYPE_VARIABLE || VM_Immediate(word) != -9)
        return false;
    uint32_t reference;
    std::memcpy(&reference, operand, 4);
    constexpr uint32_t kForm =
        VM_VARREF_NO_INDEX | VM_VARREF_IMMEDIATE_TARGET | VM_VARREF_LENIENT | VM_VARREF_INSTANCE_ID;
    // Of the four masked bits, the first two must be set and the lenient and instance-id bits
    // clear. The stack must also hold 32 bytes below the frame record: the struct at sp and the
    // value at sp + 16.
    if ((reference & kForm) != (VM_VARREF_NO_INDEX | VM_VARREF_IMMEDIATE_TARGET) || context->frameRecord - sp < 32)
        return false;
    const RValue holder = VM_ValueAt(sp);
    if (RValue_Kind(&holder) != VALUE_OBJECT || holder.obj == nullptr || holder.obj->m_objectKind != OBJECT_KIND_STRUCT)
        return false;
    RValue* cell = VariableCell_Find(holder.obj, static_cast<int32_t>(reference & VM_VARREF_ID_MASK));
    // Missing cells, arrays and property holders need the general store. Up to here nothing is
    // changed, so returning false lets Pop start over from the same sp.
    if (cell == nullptr || RValue_Kind(cell) == VALUE_ARRAY || Variable_HoldsProperty(cell)) return false;
    RValue value = VM_ValueAt(sp + 16);
    IndexOutOfRange_Clear();
    {
        GCContextScope collector(holder.obj);
        RValue_Assign(cell, &value);
    }
    // The holder is an object item, which holds no count.
    RValue_Release(&value);
    return true;
}

}  // namespace

// Tries the quick form first, then decodes the address, reads the value and calls Store. The order
// on the stack depends on t1: for int32 the value lies on top with the address below it, for the
// variable type the address and its holders come first. The value is owned here and released once
// at the end.
VM_HANDLER(Pop)
{
    if (VM_HasOperand(word) && QuickStore(word, sp, operand, context)) return sp + 32;
    const uint32_t t1 = VM_Type1(word);
    const uint32_t t2 = VM_Type2(word);
    // With an immediate first type the instruction touches no variable and just rearranges the
    // stack.
    if (t1 == VM_TYPE_IMMEDIATE) return Rotate(word, sp);
    if (t1 != VM_TYPE_INT32 && t1 != VM_TYPE_VARIABLE) {
        VM_Error(context, "Pop :: Execution Error - Instruction malformed");
        return sp;
    }
    RValue value;
    RValue_InitUndefined(&value);
    bool remove = false;
    VMVariableRef ref;
    const uint8_t* reference = VM_HasOperand(word) ? operand : nullptr;
    // -9 and -10 bring one or two whole values with the address.
    const auto holderBytes = [](int32_t code) { return code == -9 ? 16 : code == -10 ? 32 : 0; };
    uint8_t* holders = nullptr;
    if (t1 == VM_TYPE_INT32) {
        if (!ReadValue(t1, t2, &sp, &value, &remove)) {
            VM_Error(context, "Pop :: Execution Engine");
            return sp;
        }
        sp = VM_DecodeVariable(word, reference, sp, false, &ref);
        // The value has already been taken off the stack, so this early exit must release it.
        if (!VM_StackHolds(context, sp, holderBytes(ref.code))) {
            RValue_Release(&value);
            return sp;
        }
        // The holders stay in place while sp moves past them; Store reads them through this
        // pointer.
        holders = sp;
        sp += holderBytes(ref.code);
        // Clears one flag bit on the value and keeps the others, so flags of 3 become 1.
        if (ref.lenient && t2 == VM_TYPE_VARIABLE) value.flags &= ~2u;
    } else {
        sp = VM_DecodeVariable(word, reference, sp, false, &ref);
        // A -9 or -10 code from the stack moves the value below its holders.
        const int32_t valueBytes = t2 == VM_TYPE_DELETE || t2 == VM_TYPE_UNDEFINED ? 0 : VM_StackWidth(t2);
        // Holders and value are checked together before either is read: code -10 with a whole
        // value needs 32 + 16 = 48 bytes. Nothing is owned yet, so there is nothing to release.
        if (holderBytes(ref.code) != 0 && !VM_StackHolds(context, sp, holderBytes(ref.code) + valueBytes)) return sp;
        holders = sp;
        sp += holderBytes(ref.code);
        if (!ReadValue(t1, t2, &sp, &value, &remove)) {
            VM_Error(context, "Pop :: Execution Engine");
            return sp;
        }
    }
    // Cleared before the store so that an out-of-range flag seen afterwards belongs to this store
    // and not an earlier one.
    IndexOutOfRange_Clear();
    const bool ok = Store(ref, &value, remove, holders, &sp, context);
    // A failure that already set the context's failed state or left an exception pending keeps its
    // own report. Otherwise the recorded index error is preferred, then the last error text if
    // there is one.
    if (!ok && !context->failed && !JS_ExceptionPending()) {
        const char* name = VM_VariableName(context, ref.id);
        if (g_IndexOutOfRange.flag)
            VM_Error(context, "Pop :: Execution Error - Variable Index [%d] out of range [%d] - %d.%s(%d,%d)",
                     g_IndexOutOfRange.index, g_IndexOutOfRange.length, ref.code, name, ref.id, ref.index);
        else if (g_LastErrorText == nullptr)
            VM_Error(context, "Pop :: Execution Error - Variable set failed %s - read only variable?", name);
        else
            VM_Error(context, "Pop :: Execution Error - Variable set failed %s. %s", name,
                     VM_StringText(g_LastErrorText));
    }
    RValue_Release(&value);
    return sp;
}

// Stores a whole value into a local. From the top, the stack holds an optional 4-byte index, an
// optional 4-byte target and the 16-byte value, so with both optional parts present 24 bytes are
// consumed.
VM_HANDLER(DoPopLocal)
{
    uint32_t reference;
    std::memcpy(&reference, operand, 4);
    int32_t index = ARRAY_INDEX_NO_INDEX;
    if ((reference & VM_VARREF_NO_INDEX) == 0) {
        index = VM_Peek<int32_t>(sp);
        sp += 4;
    }
    // The target is skipped unread, as the destination is always the frame's locals.
    if ((reference & VM_VARREF_IMMEDIATE_TARGET) == 0) sp += 4;
    RValue value = VM_ValueAt(sp);
    sp += 16;
    (void)word;
    OVObjectBase* locals = VM_FrameLocals(context);
    if (locals != nullptr) {
        GCContextScope collector(locals);
        RValue* cell = VariableCell_GetOrCreate(locals, static_cast<int32_t>(reference & VM_VARREF_ID_MASK));
        Value_SetIndexed(cell, &value, context->self, index);
    }
    // Released even when the frame has no locals, since the value has left the stack either way.
    RValue_Release(&value);
    return sp;
}

// Works in two modes chosen by bit 0x8000 of the immediate: set, it exchanges two groups of items
// in place; clear, it duplicates the top items.
VM_HANDLER(DoDup)
{
    (void)operand;
    const uint32_t immediate = word & 0xffff;
    const uint32_t type = VM_Type1(word);
    if ((immediate & 0x8000) != 0) {
        const int32_t width = type == VM_TYPE_INT32 ? 4 : type == VM_TYPE_VARIABLE ? 16 : 0;
        if (width == 0) {
            Error_Show("Argument type %d currently unhandled by DoDup swap mode", static_cast<int32_t>(type));
            return sp;
        }
        // The low 11 bits count the items on top and the next 4 bits those below. 0x8801 gives a =
        // 1 and b = 1, a plain swap; a = 1 and b = 2 turn X Y Z into Y Z X. Items only move, so no
        // counts change.
        const int32_t a = static_cast<int32_t>(immediate & 0x7ff);
        const int32_t b = static_cast<int32_t>((immediate >> 11) & 0xf);
        std::rotate(sp, sp + a * width, sp + (a + b) * width);
        return sp;
    }
    if (VM_TypeByte(word) > VM_TYPE_STRING) return sp;
    // The field holds the count minus one: an immediate of 0 copies one item, and 1 copies two,
    // which is 32 bytes for whole values.
    const int32_t count = static_cast<int32_t>(immediate & 0x7fff) + 1;
    const int32_t width = VM_StackWidth(type);
    const int64_t bytes = static_cast<int64_t>(count) * width;
    uint8_t* reserved = VM_ReserveStack(sp, bytes, context);
    if (reserved == nullptr) return sp;
    // Continue from the returned pointer, not the old sp: both the source and the copies are
    // addressed from it.
    sp = reserved;
    uint8_t* copies = sp - bytes;
    std::memcpy(copies, sp, static_cast<size_t>(bytes));
    // The byte copy duplicates references without counting them. Each variable is therefore
    // copy-constructed and each string gets a new record, so that both items can be released
    // separately. Other types are complete after the memcpy.
    for (int32_t i = 0; i < count; ++i) {
        uint8_t* item = copies + i * width;
        if (type == VM_TYPE_VARIABLE) {
            const RValue original = VM_ValueAt(item);
            RValue copy;
            RValue_CopyConstruct(&copy, &original);
            VM_PutValue(item, copy);
        } else if (type == VM_TYPE_STRING) {
            // A null string item (a missing constant) stays null.
            RefString* record = VM_Peek<RefString*>(item);
            RefString* copy = record != nullptr ? VM_NewString(VM_StringText(record)) : nullptr;
            std::memcpy(item, &copy, sizeof copy);
        }
    }
    return copies;
}
