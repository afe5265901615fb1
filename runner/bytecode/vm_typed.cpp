/*
 * Converts between stack items and the tagged operands the arithmetic handlers compute with.
 * VM_PopTyped reads an item by its type nibble and sends variables through RetypeVariable, which
 * picks the operand's kind from the value's own kind. The handler then works on the operand, and
 * VM_PushTyped writes the result back. A string operand carries one reference all the way, so it
 * must end in exactly one place: released through VM_ReleaseTyped or handed to the stack by a
 * push.
 */
#include "runner/bytecode/vm_typed.h"

#include "runner/bytecode/vm_context.h"
#include "runner/core/error/error.h"
#include "runner/core/value/conversions.h"

namespace {

// Relies on VM_PopTyped having set the kind to Failed: the problem cases write no kind, so the
// operand stays Failed after the report.
uint8_t* RetypeVariable(uint8_t* sp, VMTyped* out, const VMOperandTexts& texts, bool right, VMContext* context)
{
    RValue held = VM_ValueAt(sp);
    RValue* value = &held;
    out->fromVariable = true;
    const char* tag = right ? texts.right : texts.left;
    const char* problem = nullptr;
    switch (RValue_Kind(value)) {
    case VALUE_REAL:
    case VALUE_BOOL:
        out->kind = VMTypedKind::Double;
        out->d = value->real;
        break;
    case VALUE_STRING:
        // The item's reference moves to the operand.
        out->kind = VMTypedKind::String;
        // A null record is replaced by a new empty one, so a String operand has a record to
        // release. Returning here skips the release below, which would drop the reference just
        // handed over.
        out->s = value->str != nullptr ? value->str : VM_NewString("");
        return sp + 16;
    case VALUE_INT32:
        out->kind = VMTypedKind::Int32;
        out->i = value->v32;
        break;
    case VALUE_INT64:
        out->kind = VMTypedKind::Int64;
        out->l = value->v64;
        break;
    case VALUE_ARRAY: problem = "illegal array use"; break;
    case VALUE_PTR: problem = "illegal pointer use"; break;
    case VALUE_UNDEFINED: problem = "undefined value"; break;
    case VALUE_REF:
        // Only a handler that supplies a reference text reports references separately; DoNeg does,
        // while DoNot leaves it null and gets the malformed text.
        if (texts.reference != nullptr) {
            problem = texts.reference;
            break;
        }
        [[fallthrough]];
    default: problem = texts.malformed; break;
    }
    // The value goes before a report, which may throw.
    RValue_Release(value);
    if (problem != nullptr) VM_Error(context, "%s%s", tag, problem);
    return sp + 16;
}

}  // namespace

uint8_t* VM_PopTyped(uint8_t* sp, uint32_t type, VMTyped* out, const VMOperandTexts& texts, bool right,
                     VMContext* context)
{
    // Set before the switch, so an unknown type passes its width and leaves a Failed operand that
    // owns nothing.
    out->kind = VMTypedKind::Failed;
    out->fromVariable = false;
    switch (type & 0xf) {
    case VM_TYPE_DOUBLE:
        out->kind = VMTypedKind::Double;
        out->d = VM_Peek<double>(sp);
        return sp + 8;
    case VM_TYPE_FLOAT:
        out->kind = VMTypedKind::Float;
        out->f = VM_Peek<float>(sp);
        return sp + 4;
    case VM_TYPE_INT32:
        out->kind = VMTypedKind::Int32;
        out->i = VM_Peek<int32_t>(sp);
        return sp + 4;
    case VM_TYPE_INT64:
        out->kind = VMTypedKind::Int64;
        out->l = VM_Peek<int64_t>(sp);
        return sp + 8;
    case VM_TYPE_BOOL:
        out->kind = VMTypedKind::Bool;
        out->i = VM_Peek<int32_t>(sp);
        return sp + 4;
    case VM_TYPE_VARIABLE: return RetypeVariable(sp, out, texts, right, context);
    case VM_TYPE_STRING:
    case VM_TYPE_DEBUG_STRING:
        out->kind = VMTypedKind::String;
        out->s = VM_Peek<RefString*>(sp);
        if (out->s == nullptr) out->s = VM_NewString("");
        return sp + 8;
    default: return sp + VM_StackWidth(type);
    }
}

void VM_ReleaseTyped(VMTyped* operand)
{
    if (operand->kind == VMTypedKind::String) VM_ReleaseString(operand->s);
    // Marking the operand Failed makes a second release harmless, which VMTypedPairGuard needs
    // when a handler has already released its operand or passes the same one twice.
    operand->kind = VMTypedKind::Failed;
}

// A String result's reference moves to the stack, so the caller must not release it afterwards. As
// a value, each result takes 16 bytes: a Bool of 1 becomes 1.0 of the bool kind, where the typed
// form pushes the 4-byte integer 1.
uint8_t* VM_PushTyped(uint8_t* sp, const VMTyped& result, bool asValue)
{
    if (asValue) {
        sp -= 16;
        RValue held;
        RValue* value = &held;
        value->flags = 0;
        switch (result.kind) {
        case VMTypedKind::Double: RValue_InitReal(value, result.d); break;
        case VMTypedKind::Float: RValue_InitReal(value, result.f); break;
        case VMTypedKind::Int32:
            // Clears the full eight bytes first, since the 32-bit store covers only part of them
            // and the rest would be uninitialised.
            value->v64 = 0;
            value->v32 = result.i;
            value->kind = VALUE_INT32;
            break;
        case VMTypedKind::Int64:
            value->v64 = result.l;
            value->kind = VALUE_INT64;
            break;
        case VMTypedKind::Bool:
            value->real = result.i != 0 ? 1.0 : 0.0;
            value->kind = VALUE_BOOL;
            break;
        case VMTypedKind::String:
            value->str = result.s;
            value->kind = VALUE_STRING;
            break;
        case VMTypedKind::Failed: RValue_InitUndefined(value); break;
        }
        return VM_PutValue(sp, held);
    }
    switch (result.kind) {
    case VMTypedKind::Double: return VM_PushItem(sp, result.d);
    case VMTypedKind::Float: return VM_PushItem(sp, result.f);
    case VMTypedKind::Int32:
    case VMTypedKind::Bool: return VM_PushItem(sp, result.i);
    case VMTypedKind::Int64: return VM_PushItem(sp, result.l);
    case VMTypedKind::String: return VM_PushItem(sp, result.s);
    // A Failed result pushes nothing in the typed form, but an undefined value in the whole-value
    // form above.
    case VMTypedKind::Failed: return sp;
    }
    return sp;
}

double VM_StringAsReal(const RefString* text, bool* failed)
{
    // Kept locally so that callers may pass null for failed when they do not need the answer.
    bool bad = false;
    const double number = String_ToRealChecked(VM_StringText(text), true, &bad);
    if (failed != nullptr) *failed = bad;
    return number;
}
