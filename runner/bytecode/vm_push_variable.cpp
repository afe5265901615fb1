// Variable pushes: push of a variable per instance code, push.l, push.g and
// push.b.
#include <cstdio>
#include <cstring>

#include "runner/bytecode/vm_format.h"
#include "runner/bytecode/vm_frames.h"
#include "runner/bytecode/vm_handlers.h"
#include "runner/bytecode/vm_stack_items.h"
#include "runner/bytecode/vm_target_hooks.h"
#include "runner/bytecode/vm_value_forms.h"
#include "runner/bytecode/vm_variable_forms.h"
#include "runner/bytecode/vm_variables.h"
#include "runner/bytecode/vm_verify.h"
#include "runner/core/array/indexed_access.h"
#include "runner/core/error/error.h"
#include "runner/core/gc/gc.h"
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
#include "runner/script/variable_object.h"
#include "runner/script/vm_switches.h"

// Pushes the values of script variables onto a stack that grows downward, so popping adds to sp.
// The general handler first tries a short path for plain arguments and struct members; otherwise
// it decodes the reference, reads by instance code and turns a failed or unset read into an error.
// The other three handlers take a bare variable id and go straight to locals, globals or
// built-ins. In the general path, false means the read failed, while true with the result still
// unset means no value was there. The hooks defined here resolve instance targets and are tested
// for null before use.
VMTargetHooks g_VMTargetHooks;

namespace {

// Kinds whose holder ReadInstanceValue looks up through the firstOfTarget hook. Strings count as
// well, converted to a target by RValue_ToInt32 just as numbers are.
bool IsNumberKind(uint32_t kind)
{
    return kind == VALUE_REAL || kind == VALUE_STRING || kind == VALUE_INT32 || kind == VALUE_INT64 ||
           kind == VALUE_BOOL || kind == VALUE_REF;
}

// The value with the reference's index applied (a copy).
bool Indexed(RValue* out, RValue* source, OVObjectBase* self, const VMVariableRef& ref)
{
    // Without an index the whole value is copied, an array included. With one, Value_GetIndexed
    // decides what out receives and whether the read succeeded.
    if (ref.index == ARRAY_INDEX_NO_INDEX) {
        RValue_CopyConstruct(out, source);
        return true;
    }
    return Value_GetIndexed(out, source, self, ref.index, ref.lenient, ref.second);
}

// A null object fails the read instead of giving undefined, so PushGeneral reports it. That covers
// code -1 in a frame without a self and code -2 without an other.
bool ReadObject(OVObjectBase* object, const VMVariableRef& ref, RValue* out)
{
    if (object == nullptr) return false;
    return Variable_GetOnObject(object, ref.id, ref.index, out, false, ref.lenient);
}

// A member named by a key, along the prototype chain.
void ReadMember(OVObjectBase* object, const RValue* key, RValue* out)
{
    // An object with the class name "Array" is asked with the raw key, before any conversion to
    // text. Other objects are asked by the key's string form.
    if (object->m_pClassName != nullptr && __builtin_strcmp(object->m_pClassName, "Array") == 0) {
        RValue container;
        RValue_InitObject(&container, object);
        if (!JS_GetIndexedMember(&container, key, out)) RValue_InitUndefined(out);
        return;
    }
    RValue name;
    JS_ToString(&name, key);
    const char* text = RValue_GetStringOrEmpty(&name);
    JS_GetPropertyValue(object, out, text);
    // An object without a get hook answers nothing there: its cells by name.
    if (RValue_Kind(out) == VALUE_UNSET) {
        const int32_t id = Variable_FindInstanceId(object, text);
        if (id >= 0) Variable_GetOnObject(object, id, ARRAY_INDEX_NO_INDEX, out, false, false);
    }
    // The text points into this string, so the release has to wait until both lookups are done
    // with it.
    RValue_Release(&name);
    // A member found in neither place reads as undefined. Left unset, it would make PushGeneral
    // raise its "not set before reading it" error.
    if (RValue_Kind(out) == VALUE_UNSET) RValue_InitUndefined(out);
}

// Set by Read for code -4 and for a target the hook cannot serve, then used by PushGeneral to
// choose the error text. It outlives a single read, so it is cleared before each general one.
bool s_notFound = false;

// The room the read's reference-error texts are formatted in.
constexpr size_t kReferenceTextBytes = 2048;

// The popped key picks the element or member, not ref.index; ref supplies the lenient flag and the
// details for messages. A container that cannot be resolved still returns true with undefined in
// out, so PushGeneral adds no second text.
bool ReadContainer(RValue* container, RValue* key, VMVariableRef& ref, RValue* out, VMContext* context)
{
    switch (RValue_Kind(container)) {
    case VALUE_ARRAY: {
        const int32_t element = Real_TruncateToInt32(RValue_ToReal(key));
        return Value_GetIndexed(out, container, context->self, element, ref.lenient, false);
    }
    case VALUE_OBJECT:
    case VALUE_PTR:
        // A null object leaves the switch and is handled like a number below: converted to a
        // target and looked up as an instance.
        if (container->obj == nullptr) break;
        ReadMember(container->obj, key, out);
        return true;
    case VALUE_UNDEFINED:
        // Here the switch silences an undefined container only; an unset one throws whatever the
        // setting. In ReadInstanceValue it covers both kinds.
        if (!g_VMSwitches.ignoreBadRefs)
            Error_Show("Variable %s.%s(%d, %d) cannot be resolved.", "undefined", VM_VariableName(context, ref.id),
                       ref.id, ref.index);
        RValue_InitUndefined(out);
        return true;
    case VALUE_UNSET: {
        char text[kReferenceTextBytes];
        // snprintf cuts the text at 2047 characters plus the terminator, so a long variable name
        // cannot run past the buffer.
        std::snprintf(text, sizeof text, "Variable %s.%s(%d, %d) cannot be resolved.", "<unset>",
                      VM_VariableName(context, ref.id), ref.id, ref.index);
        JS_ThrowReferenceError(text);
        RValue_InitUndefined(out);
        return true;
    }
    default: break;
    }
    const int32_t target = RValue_ToInt32(container);
    OVObjectBase* instance = Target_FirstInstance(VM_AsInstance(context->self), VM_AsInstance(context->other), target);
    if (instance == nullptr) {
        Error_Show("Unable to get object for index %d\n", target);
        RValue_InitUndefined(out);
        return true;
    }
    ReadMember(instance, key, out);
    return true;
}

bool ReadInstanceValue(RValue* holder, VMVariableRef& ref, RValue* out, VMContext* context)
{
    const uint32_t kind = RValue_Kind(holder);
    if (kind == VALUE_UNSET || kind == VALUE_UNDEFINED) {
        if (g_VMSwitches.ignoreBadRefs) {
            RValue_InitUndefined(out);
            return true;
        }
        char text[kReferenceTextBytes];
        std::snprintf(text, sizeof text, "Variable %s.%s(%d, %d) cannot be resolved.",
                      kind == VALUE_UNSET ? "<unset>" : "undefined", VM_VariableName(context, ref.id), ref.id,
                      ref.index);
        // An unset holder raises a script exception and an undefined one shows an error. Either
        // way the read counts as done, with undefined as its value.
        if (kind == VALUE_UNSET)
            JS_ThrowReferenceError(text);
        else
            Error_ShowText(text);
        RValue_InitUndefined(out);
        return true;
    }
    // An object is read directly, with no instance lookup. A null one fails inside ReadObject.
    if (kind == VALUE_OBJECT || kind == VALUE_PTR) return ReadObject(holder->obj, ref, out);
    const int32_t target = RValue_ToInt32(holder);
    if (IsNumberKind(kind)) {
        // Every number, negative ones included, goes through the instance iterator.
        OVObjectBase* found = g_VMTargetHooks.firstOfTarget != nullptr
                                  ? g_VMTargetHooks.firstOfTarget(VM_AsInstance(context->self),
                                                                  VM_AsInstance(context->other), target)
                                  : nullptr;
        // A hook that was not installed ends here too, with the same message as a target that has
        // no instance.
        if (found == nullptr) {
            Error_Show("Unable to find instance for object index %d", target);
            RValue_InitUndefined(out);
            return true;
        }
        return ReadObject(found, ref, out);
    }
    // Kinds that are neither objects nor in IsNumberKind, such as arrays, are converted to a
    // target as well but looked up by Target_FirstInstance.
    OVObjectBase* instance = Target_FirstInstance(VM_AsInstance(context->self), VM_AsInstance(context->other), target);
    if (instance == nullptr) {
        Error_Show("Unable to get object for index %d\n", target);
        RValue_InitUndefined(out);
        return true;
    }
    return ReadObject(instance, ref, out);
}

// A frame with no locals, or with locals that have no slots, fails the read. A missing cell
// instead succeeds with out unset, which PushGeneral words as a variable not set before reading.
bool ReadLocal(VMContext* context, const VMVariableRef& ref, RValue* out)
{
    OVObjectBase* locals = VM_FrameLocals(context);
    if (locals == nullptr || locals->m_slotCount == 0) return false;
    RValue* cell = VM_LocalCell(locals, ref.id, ref.lenient);
    if (cell == nullptr) return true;  // not set
    // A lenient read needs an array to index, so a cell of another kind is turned into an empty
    // one first. This changes the local itself, not just the value read.
    if (ref.lenient && RValue_Kind(cell) != VALUE_ARRAY) {
        VariableCell_MakeEmptyArray(cell, locals);
    }
    return Indexed(out, cell, context->self, ref);
}

// The read by instance code; false when it failed.
bool Read(VMVariableRef& ref, RValue* out, VMContext* context, uint8_t** sp)
{
    // Codes -9 and -10 also pop their operands by moving *sp, so the caller must push the result
    // at the moved position.
    switch (ref.code) {
    case -16: {
        if (context->code == nullptr) return false;
        return ReadObject(Code_GetStatics(context->code), ref, out);
    }
    case -15: {
        int32_t n = 0;
        if (!VM_ArgumentNumber(&ref, &n)) return false;
        // An argument beyond those passed is undefined, not an error: with argumentCount 2,
        // numbers 0 and 1 are read and number 2 gives undefined.
        if (n < 0 || n >= context->argumentCount) {
            RValue_InitUndefined(out);
            return true;
        }
        return Indexed(out, &context->arguments[n], context->self, ref);
    }
    // Leaves out unset, so PushGeneral reports the variable as not set and pushes undefined.
    case -14: return true;
    case -13: {
        // With bits 8 to 15 of the id clear, the low byte is an argument number: id 3 reads
        // argument 3, while 0x0102 goes to VM_ScopeVariable. The mask keeps n within 0 to 255, so
        // only the upper bound needs a test. The value is copied whole, whatever ref.index says.
        if (((ref.id >> 8) & 0xff) == 0) {
            const int32_t n = ref.id & 0xff;
            if (n >= context->argumentCount) {
                RValue_InitUndefined(out);
                return true;
            }
            RValue_CopyConstruct(out, &context->arguments[n]);
            return true;
        }
        bool reported = false;
        RValue* cell = VM_ScopeVariable(ref, context, &reported);
        // Without a cell the result is whatever VM_ScopeVariable put in reported: false leads to
        // the general failure text, true leaves out unset.
        if (cell == nullptr) return reported;
        RValue_CopyConstruct(out, cell);
        return true;
    }
    case -10: {
        // The container lies on top with the key 16 bytes above it. Both are popped here, so their
        // references are released here, after the read has used them.
        RValue container = VM_ValueAt(*sp);
        RValue key = VM_ValueAt(*sp + 16);
        *sp += 32;
        const bool ok = ReadContainer(&container, &key, ref, out, context);
        RValue_Release(&container);
        RValue_Release(&key);
        return ok;
    }
    case -9: {
        RValue holder = VM_ValueAt(*sp);
        *sp += 16;
        const bool ok = ReadInstanceValue(&holder, ref, out, context);
        RValue_Release(&holder);
        return ok;
    }
    case -8:
        // A local with a value hides the member of self that has the same id. The lookup can
        // create an empty cell, so the cell's kind, not its pointer, tells whether the local is
        // set.
        if (ref.id >= VM_INSTANCE_ID_BASE && VM_FrameLocals(context) != nullptr) {
            RValue* cell = OVObjectBase_GetOrCreateVar(context->locals, ref.id);
            if (RValue_Kind(cell) != VALUE_UNSET) return Indexed(out, cell, context->self, ref);
        }
        return ReadObject(context->self, ref, out);
    case -7: return ReadLocal(context, ref, out);
    case -6:
        // The order gives precedence: a declared global wins, then ids from
        // VM_ArgumentRelativeId() to 9999 go to the built-ins, and the rest are read from self.
        if (Variable_IsGlobalDeclared(ref.id)) return Variable_GetGlobal(ref.id, ref.index, out, false, ref.lenient);
        if (ref.id >= VM_ArgumentRelativeId() && ref.id <= 9999)
            return BuiltinVar_Get(VM_AsInstance(context->self), ref.id, ref.index, out);
        return ReadObject(context->self, ref, out);
    case -5: return Variable_GetGlobal(ref.id, ref.index, out, false, ref.lenient);
    case -4: s_notFound = true; return false;
    case -2: return ReadObject(context->other, ref, out);
    case -1: return ReadObject(context->self, ref, out);
    default: break;
    }
    // Codes without a case, 0 and above as well as -3, -11 and -12, are passed to the hook as the
    // target.
    bool noInstance = false;
    const bool found = g_VMTargetHooks.getOnTarget != nullptr &&
                       g_VMTargetHooks.getOnTarget(ref.code, ref.id, ref.index, out, &noInstance);
    if (!found) s_notFound = true;
    return found;
}

// The two reads a script's body makes most, without the general read's
// frame: an argument of the frame, and a struct's own member, each named in
// the operand without an index. False leaves the stack as it was for the
// general read, which then does the whole read itself.
bool QuickRead(uint32_t word, uint8_t** sp, const uint8_t* operand, VMContext* context, RValue* out)
{
    uint32_t reference;
    std::memcpy(&reference, operand, 4);
    constexpr uint32_t kForm =
        VM_VARREF_NO_INDEX | VM_VARREF_IMMEDIATE_TARGET | VM_VARREF_LENIENT | VM_VARREF_INSTANCE_ID;
    // One masked comparison tests four flags: no-index and immediate-target must be set, lenient
    // and instance-id clear.
    if ((reference & kForm) != (VM_VARREF_NO_INDEX | VM_VARREF_IMMEDIATE_TARGET)) return false;
    const int32_t id = static_cast<int32_t>(reference & VM_VARREF_ID_MASK);
    const int32_t code = VM_Immediate(word);
    if (code == -15) {
        // `argument` without an index is the general read's.
        const int32_t relative = VM_ArgumentRelativeId();
        // Argument 0 sits two above the relative id: were that 100, id 102 gives n = 0 and id 105
        // gives n = 3. Ids up to 101 leave here, so n is never negative.
        if (id <= relative + 1) return false;
        const int32_t n = id - relative - 2;
        if (n >= context->argumentCount) {
            RValue_InitUndefined(out);
            return true;
        }
        return VM_CopyPlainCell(out, &context->arguments[n]);
    }
    // At least one 16-byte value must lie between sp and the frame record before it may be peeked
    // at.
    if (code != -9 || context->frameRecord - *sp < 16) return false;
    const RValue* cell = VM_StructMemberCell(VM_ValueAt(*sp), id);
    if (cell == nullptr || !VM_CopyPlainCell(out, cell)) return false;
    // An object item holds no count: the holder goes without a release.
    *sp += 16;
    return true;
}

// Every read by instance code; its frame is only paid where a quick read
// does not do.
[[gnu::noinline]] uint8_t* PushGeneral(uint32_t word, uint8_t* sp, const uint8_t* operand, VMContext* context)
{
    GCContextScope collector(nullptr);
    VMVariableRef ref;
    sp = VM_DecodeVariable(word, VM_HasOperand(word) ? operand : nullptr, sp, true, &ref);
    // Read pops 16 bytes for code -9 and 32 for -10 without checking, so the room is tested first.
    // On a short stack nothing is read or pushed.
    if ((ref.code == -9 || ref.code == -10) && !VM_StackHolds(context, sp, ref.code == -9 ? 16 : 32)) return sp;
    RValue result;
    // Unset marks a result nobody wrote, which is how a missing value is told from a real
    // undefined.
    RValue_InitUnset(&result);
    s_notFound = false;
    IndexOutOfRange_Clear();
    const bool ok = Read(ref, &result, context, &sp);
    // Tested before ok, so a read that already failed the context or threw gets no further
    // message. Its partial result is dropped, and one undefined still goes on the stack.
    if (context->failed || JS_ExceptionPending()) {
        RValue_Release(&result);
        RValue_InitUndefined(&result);
        return VM_PushValue(sp, &result);
    }
    if (!ok) {
        const char* name = VM_VariableName(context, ref.id);
        // The most specific cause is named first. The flag was cleared just before the read, so an
        // earlier access cannot be blamed here.
        if (g_IndexOutOfRange.flag) {
            VM_Error(context, "Push :: Execution Error - Variable Index [%d] out of range [%d] - %d.%s(%d,%d)",
                     g_IndexOutOfRange.index, g_IndexOutOfRange.length, ref.code, name, ref.id, ref.index);
        } else if (s_notFound) {
            VM_Error(context, "Unable to find any instance for object index '%d' name '%s'", ref.code,
                     VM_TargetName(context, ref.code));
        } else {
            // Self is named by its instance id; a struct, or a frame without a
            // self (a method run without one), shows -1.
            const int32_t shown =
                ref.code == -1 ? (context->self != nullptr ? context->self->InstanceId() : -1) : ref.code;
            VM_Error(context, "Push :: Execution Error - Variable Get %d.%s(%d, %d)", shown, name, ref.id, ref.index);
        }
    } else if (RValue_Kind(&result) == VALUE_UNSET) {
        VM_Error(context, "Variable %s.%s(%d, %d) not set before reading it.", VM_TargetName(context, ref.code),
                 VM_VariableName(context, ref.id), ref.id, ref.index);
    }
    // Keeps unset off the stack when a failed or empty read carries on after its error.
    if (RValue_Kind(&result) == VALUE_UNSET) RValue_InitUndefined(&result);
    return VM_PushValue(sp, &result);
}

}  // namespace

VM_HANDLER(VM_PushVariable)
{
    // QuickRead takes its reference from the operand, so a word without one goes straight to the
    // general path.
    if (VM_HasOperand(word)) {
        RValue quick;
        if (QuickRead(word, &sp, operand, context, &quick)) {
            // The general path clears this record too; doing it here keeps an older out-of-range
            // report from surviving a quick read.
            IndexOutOfRange_Clear();
            return VM_PushValue(sp, &quick);
        }
    }
    return PushGeneral(word, sp, operand, context);
}

// Reads the cell straight from the frame's locals, with no index and no instance code. A missing
// cell and an unset one are treated alike: an error, then undefined pushed to keep the stack's
// depth.
VM_HANDLER(DoPushLocal)
{
    (void)word;
    const int32_t id = VM_VariableId(operand);
    RValue* cell = VM_LocalCell(VM_FrameLocals(context), id, false);
    RValue result;
    if (cell == nullptr || RValue_Kind(cell) == VALUE_UNSET) {
        VM_Error(context, "local variable %s(%d) not set before reading it.", VM_VariableName(context, id), id);
        RValue_InitUndefined(&result);
    } else {
        RValue_CopyConstruct(&result, cell);
    }
    return VM_PushValue(sp, &result);
}

VM_HANDLER(DoPushGlobal)
{
    (void)word;
    const int32_t id = VM_VariableId(operand);
    RValue result;
    RValue_InitUnset(&result);
    // The returned flag is not needed: a global without a value leaves the result unset, and that
    // is what the next test looks for.
    Variable_GetGlobal(id, ARRAY_INDEX_NO_INDEX, &result, false, false);
    if (RValue_Kind(&result) == VALUE_UNSET) {
        VM_Error(context, "global variable name '%s' index (%d) not set before reading it.",
                 Variable_GlobalName(id) != nullptr ? Variable_GlobalName(id) : "<unknown>", id);
        RValue_InitUndefined(&result);
    }
    return VM_PushValue(sp, &result);
}

// Reads a built-in with no instance, passing null for self. An unset result becomes undefined
// without an error, unlike in the local and global pushes.
VM_HANDLER(DoPushBuiltin)
{
    (void)word;
    const int32_t id = VM_VariableId(operand);
    RValue result;
    RValue_InitUnset(&result);
    // Ids run from 0 to the count minus one: with a count of 50, id 49 is read and id 50 gives the
    // error and undefined.
    if (id >= BuiltinVar_Count()) {
        VM_Error(context, "DoPushBuiltin :: variable index is out of range %d max is %d", id, BuiltinVar_Count());
    } else {
        BuiltinVar_Get(nullptr, id, ARRAY_INDEX_NO_INDEX, &result);
    }
    if (RValue_Kind(&result) == VALUE_UNSET) RValue_InitUndefined(&result);
    return VM_PushValue(sp, &result);
}
