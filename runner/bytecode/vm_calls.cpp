// The call instruction in its forms: a built-in, a script by index (or by an
// index on the stack), a method value; and the call into a script's unit,
// which pushes a frame record below the callee's arguments.
#include <cstring>

#include "runner/bytecode/vm_exec.h"
#include "runner/bytecode/vm_frames.h"
#include "runner/bytecode/vm_handlers.h"
#include "runner/bytecode/vm_stack_items.h"
#include "runner/bytecode/vm_value_forms.h"
#include "runner/bytecode/vm_variables.h"
#include "runner/core/array/arguments.h"
#include "runner/core/console.h"
#include "runner/core/error/error.h"
#include "runner/core/error/stack_trace.h"
#include "runner/core/gc/gc.h"
#include "runner/core/object/method_call.h"
#include "runner/core/object/object_base.h"
#include "runner/core/object/object_runtime_exceptions.h"
#include "runner/core/object/script_ref.h"
#include "runner/core/profile_marks.h"
#include "runner/core/value/conversions.h"
#include "runner/core/variable_names.h"
#include "runner/lang/internal_builtins.h"
#include "runner/script/argument_getters.h"
#include "runner/script/builtin_table.h"
#include "runner/script/calls.h"
#include "runner/script/code.h"
#include "runner/script/script.h"
#include "runner/script/script_lookup.h"
#include "runner/script/variable_chunk.h"
#include "runner/script/vm_switches.h"

namespace {

constexpr int32_t kScriptByArgument = 499999;

RValue* ArgumentsAt(uint8_t* sp) { return reinterpret_cast<RValue*>(sp); }

// Releases n whole values at `at` and leaves them undefined.
void ReleaseValues(uint8_t* at, int32_t n)
{
    RValue* values = ArgumentsAt(at);
    for (int32_t i = 0; i < n; ++i) {
        RValue value = VM_ValueAt(reinterpret_cast<uint8_t*>(&values[i]));
        RValue_Release(&value);
        RValue undefined;
        RValue_InitUndefined(&undefined);
        VM_PutValue(reinterpret_cast<uint8_t*>(&values[i]), undefined);
    }
}

// The n arguments at `at` are released and the result takes the place of the last one.
uint8_t* ReplaceArguments(uint8_t* at, int32_t n, RValue* result)
{
    ReleaseValues(at, n);
    uint8_t* place = at + 16 * static_cast<int64_t>(n) - 16;
    VM_PutValue(place, *result);
    RValue_InitUndefined(result);
    return place;
}

// Moves n values at `at` down by `extra` slots and fills the slots after them
// with undefined; returns the new start.
uint8_t* PadArguments(uint8_t* at, int32_t n, int32_t extra)
{
    uint8_t* start = at - 16 * static_cast<int64_t>(extra);
    std::memmove(start, at, 16 * static_cast<size_t>(n));
    RValue undefined;
    RValue_InitUndefined(&undefined);
    for (int32_t i = n; i < n + extra; ++i) VM_PutValue(start + 16 * i, undefined);
    return start;
}

// The n values at `at` as routines outside the machine take them: items lie
// on 4-byte boundaries, values need 8, so values that do not start on one
// are handed over as an aligned copy, which goes back onto the stack after.
// A copy also serves a call with fewer values than `declared`: it holds
// undefined past them, so a handler that reads what its row declares (while
// still told n) finds no stack items there.
class AlignedArguments {
public:
    AlignedArguments(uint8_t* at, int32_t n, int32_t declared) : m_at(at), m_count(n)
    {
        const int32_t held = declared > n ? declared : n;
        if (held == n && ((reinterpret_cast<uintptr_t>(at) & 7) == 0 || n <= 0)) {
            m_values = reinterpret_cast<RValue*>(at);
            return;
        }
        m_held = held;
        m_values = held <= kInline ? m_inline : new RValue[static_cast<size_t>(held)];
        if (n > 0) std::memcpy(static_cast<void*>(m_values), at, 16 * static_cast<size_t>(n));
        for (int32_t i = n; i < held; ++i) RValue_InitUndefined(&m_values[i]);
    }
    ~AlignedArguments()
    {
        if (m_values == reinterpret_cast<RValue*>(m_at)) return;
        if (m_count > 0) std::memcpy(m_at, static_cast<const void*>(m_values), 16 * static_cast<size_t>(m_count));
        for (int32_t i = m_count; i < m_held; ++i) RValue_Release(&m_values[i]);
        if (m_values != m_inline) delete[] m_values;
    }
    AlignedArguments(const AlignedArguments&) = delete;
    AlignedArguments& operator=(const AlignedArguments&) = delete;

    RValue* Get() { return m_values; }

private:
    // As many as the other roads keep on the stack: a row's padding or a
    // copy off the 4-byte grid costs no allocation below that.
    static constexpr int32_t kInline = 16;
    uint8_t* m_at;
    int32_t m_count;
    int32_t m_held = 0;
    RValue m_inline[kInline];
    RValue* m_values;
};

// A built-in row called with the n values at sp; the general and the prepared
// call share it.
uint8_t* CallBuiltin(int32_t index, int32_t n, uint8_t* sp, VMContext* context)
{
    const BuiltinFunction* row = Builtin_Row(index);
    if (row == nullptr || row->routine == nullptr) {
        VM_Error(context, "unable to find function with index %d", index);
        return sp;
    }
    RValue result;
    RValue_InitUndefined(&result);
    {
        ProfileMarkScope mark(PROFILE_KIND_BUILTIN, static_cast<uint32_t>(index));
        CurrentBuiltinScope current(row);
        StackTraceFrame frame(row->name);
        frame.line = -1;
        VMTryFrameScope tryFrame(context, sp + 16 * static_cast<int64_t>(n));
        GCContextScope collector(nullptr);
        try {
            // A row's count may include an optional argument the call leaves out.
            AlignedArguments arguments(sp, n, row->argumentCount);
            row->routine(result, VM_AsInstance(context->self), VM_AsInstance(context->other), n, arguments.Get());
        } catch (...) {
            // The arguments are the machine's: they go however the call ends.
            ReleaseValues(sp, n);
            RValue_Release(&result);
            throw;
        }
    }
    g_VM.current = context;
    if (JS_ExceptionPending()) {
        // The handler resumes at the stack position its try recorded; what
        // this call left below it goes now.
        ReleaseValues(sp, n);
        RValue_Release(&result);
        return sp;
    }
    if (n == 0) return VM_PushValue(sp, &result);
    return ReplaceArguments(sp, n, &result);
}

// A script whose unit is not bytecode (compiled game code) runs through the
// script layer; its result replaces the arguments.
uint8_t* CallScriptOtherwise(CScript* script, int32_t n, uint8_t* at, VMContext* context)
{
    RValue result;
    RValue_InitUndefined(&result);
    int32_t index = -1;
    for (int32_t i = 0; i < Script_Count(); ++i)
        if (Script_Get(i) == script) index = i;
    if (index >= 0 && (script->m_pScriptRow != nullptr || script->GetCode() != nullptr)) {
        // Script_Execute releases the arguments it was given: they are copies.
        RValue* copies = n > 0 ? new RValue[static_cast<size_t>(n)] : nullptr;
        for (int32_t i = 0; i < n; ++i) {
            const RValue value = VM_ValueAt(at + 16 * static_cast<int64_t>(i));
            RValue_CopyConstruct(&copies[i], &value);
        }
        Script_Execute(index, VM_AsInstance(context->self), VM_AsInstance(context->other), n, &result, copies);
        for (int32_t i = 0; i < n; ++i) RValue_Release(&copies[i]);
        delete[] copies;
    }
    g_VM.current = context;
    if (JS_ExceptionPending()) {
        ReleaseValues(at, n);
        RValue_Release(&result);
        return at;
    }
    if (n == 0) return VM_PushValue(at, &result);
    return ReplaceArguments(at, n, &result);
}

uint8_t* CallByIndex(int32_t index, int32_t n, uint8_t* sp, VMContext* context)
{
    if (index >= 0 && index < CALLABLE_SCRIPT_BASE) return CallBuiltin(index, n, sp, context);
    if (index == kScriptByArgument) {
        if (n < 1) {
            VM_Error(context, "call of a script by index without the index");
            return sp;
        }
        RValue top = VM_ValueAt(sp);
        const int32_t id = Arg_GetInt32(&top, 0);
        ReleaseValues(sp, 1);
        sp += 16;
        --n;
        index = id;
    }
    if (index >= CALLABLE_SCRIPT_BASE && index < CALLABLE_EXTENSION_BASE) {
        CScript* script = Script_Get(index - CALLABLE_SCRIPT_BASE);
        return VM_CallScript(script, n, sp, context, nullptr);
    }
    if (index >= CALLABLE_EXTENSION_BASE && g_CallableLookupHooks.extensionCall != nullptr) {
        RValue result;
        RValue_InitUndefined(&result);
        {
            AlignedArguments arguments(sp, n, 0);
            g_CallableLookupHooks.extensionCall(VM_AsInstance(context->self), VM_AsInstance(context->other),
                                                index - CALLABLE_EXTENSION_BASE, n, arguments.Get(), &result);
        }
        if (n == 0) return VM_PushValue(sp, &result);
        return ReplaceArguments(sp, n, &result);
    }
    Error_Show("unable to find function with index %d", index);
    RValue undefined;
    RValue_InitUndefined(&undefined);
    if (n == 0) return VM_PushValue(sp, &undefined);
    return ReplaceArguments(sp, n, &undefined);
}

int32_t OperandIndex(const uint8_t* operand)
{
    int32_t index;
    std::memcpy(&index, operand, 4);
    return index;
}

// --- method values --------------------------------------------------------------------

// The elements of a bound-arguments array object, or none.
OVObjectBase* BoundArguments(CScriptRef* method)
{
    const RValue* cell = OVObjectBase_FindMember(method, "[[BoundArgs]]");
    if (cell == nullptr || RValue_Kind(cell) != VALUE_OBJECT || cell->obj == nullptr) return nullptr;
    return cell->obj;
}

// A number or script reference callee becomes a method value; false after a report.
bool CalleeAsMethod(RValue* callee, VMContext* context)
{
    const uint32_t kind = RValue_Kind(callee);
    const bool number = kind == VALUE_REAL || kind == VALUE_INT32 || kind == VALUE_INT64 || kind == VALUE_BOOL;
    const bool scriptRef = kind == VALUE_REF && RValue_RefType(callee) == REFTYPE_SCRIPT;
    if (!number && !scriptRef) return true;
    const int32_t id = scriptRef ? ScriptRef_FunctionId(callee) : RValue_ToInt32(callee);
    const bool valid = (id >= 0 && id < Builtin_Count()) || (id >= CALLABLE_SCRIPT_BASE && Script_Exists(id));
    if (!valid) {
        Error_Show("attempting to call invalid function with script index %d", id);
        return false;
    }
    RValue made;
    Method_NewUnbound(&made, id, VM_AsInstance(context->self), VM_AsInstance(context->other));
    RValue_Release(callee);
    *callee = made;
    return true;
}

// The call itself, in VM_CallScript and in the prepared call of a script by
// index, its most frequent user, which pays no second call for it.
[[gnu::always_inline]] inline uint8_t* EnterScript(CScript* script, int32_t n, uint8_t* arguments, VMContext* context,
                                                   OVObjectBase* locals)
{
    if (script == nullptr) {
        VM_Error(context, "call to non-existent script\n");
        return arguments;
    }
    CCode* code = script->GetCode();
    VMBuffer* buffer = code != nullptr ? VM_CodeBuffer(code) : nullptr;
    if (buffer == nullptr) {
        Locals_Free(locals);
        return CallScriptOtherwise(script, n, arguments, context);
    }
    const char* name = code->m_pName != nullptr ? code->m_pName : CScript_GetName(script);
    if (g_VMSwitches.trace && g_DebugConsole != nullptr) g_DebugConsole->Output("script call = %s\n", name);

    const int32_t declared = buffer->DeclaredArguments();
    // The padding, the frame record and a word to align the arguments.
    const int64_t need = 16 * static_cast<int64_t>(declared > n ? declared : n) + VM_FRAME_RECORD_BYTES + 4;
    if (arguments - context->stackBlock < need + VM_STACK_MARGIN) {
        uint8_t* reserved = VM_ReserveStack(arguments, need, context);
        if (reserved == nullptr) return arguments;
        arguments = reserved;
    }
    if (n < declared) {
        arguments = PadArguments(arguments, n, declared - n);
        n = declared;
    }
    // Items lie on 4-byte boundaries; the frame's arguments, which the
    // variable layer and compiled code take as values, start on an 8-byte one.
    int32_t alignPad = 0;
    if ((reinterpret_cast<uintptr_t>(arguments) & 7) != 0) {
        std::memmove(arguments - 4, arguments, 16 * static_cast<size_t>(n));
        arguments -= 4;
        alignPad = 4;
    }

    // The record's fields one by one: the spare bytes are never read.
    uint8_t* at = arguments - VM_FRAME_RECORD_BYTES;
    OVObjectBase* const self = context->self;
    // A constructor gives what it builds its statics as prototype; the
    // global object keeps its own, and so does a frame without a self.
    const bool constructor = self != nullptr && self != g_pGlobalObject && CScript_GetCodeIndex(script) < 0;
    // The frame's pop closes the marker only when its call opened one.
    const bool profiled = g_ProfilerActive;
    VM_PUT_FRAME_FIELD(at, guard, VM_FRAME_GUARD);
    VM_PUT_FRAME_FIELD(at, callerPc, context->pc);
    VM_PUT_FRAME_FIELD(at, callerArgumentCount, context->argumentCount);
    VM_PUT_FRAME_FIELD(at, callerFrame,
                       context->frameRecord != nullptr ? VM_DistanceFromTop(context, context->frameRecord) : -1);
    VM_PUT_FRAME_FIELD(at, callerLocalsBorrowed, context->localsBorrowed);
    VM_PUT_FRAME_FIELD(at, callerArguments, VM_DistanceFromTop(context, context->arguments));
    VM_PUT_FRAME_FIELD(at, callerSelf, self);
    VM_PUT_FRAME_FIELD(at, callerOther, context->other);
    VM_PUT_FRAME_FIELD(at, callerCode, context->code);
    VM_PUT_FRAME_FIELD(at, callerBuffer, context->buffer);
    VM_PUT_FRAME_FIELD(at, callerLineTable, context->lineTable);
    VM_PUT_FRAME_FIELD(at, callerSource, context->source);
    VM_PUT_FRAME_FIELD(at, callerName, context->name);
    VM_PUT_FRAME_FIELD(at, tryRecord, static_cast<TryRecord*>(nullptr));
    VM_PUT_FRAME_FIELD(at, callerLocals, context->locals);
    VM_PUT_FRAME_FIELD(at, savedPrototype, self != nullptr ? self->m_pPrototype : nullptr);
    VM_PUT_FRAME_FIELD(at, calleeConstructor, constructor ? 1 : 0);
    VM_PUT_FRAME_FIELD(at, profiled, profiled ? 1 : 0);
    VM_PUT_FRAME_FIELD(at, alignPad, alignPad);
    if (constructor) {
        OVObjectBase* statics = Code_GetStatics(code);
        if (statics != nullptr) {
            statics->m_pClassName = name;
            self->m_pPrototype = statics;
            GC_WriteBarrier(self, statics);
        }
    }

    RValue* const frameArguments = ArgumentsAt(arguments);
    context->arguments = frameArguments;
    context->argumentCount = n;
    g_pCurrentArguments = frameArguments;
    g_CurrentArgumentCount = n;
    context->code = code;
    context->buffer = buffer;
    context->lineTable = VM_CodeLineTable(code);
    context->source = code->m_pText != nullptr && code->m_pText[0] != '\0' ? code->m_pText : nullptr;
    context->name = name;
    context->frameRecord = at;
    g_CurrentArrayOwner = reinterpret_cast<uint64_t>(self);

    // The unit's tables, made on its first call; an entry the stack check
    // already knows at depth 0 needs no second look.
    const int32_t codeSize = VMContext_UseUnit(context, buffer);
    const int32_t* const index = buffer->m_pIndex;
    int32_t pc = code->m_entryOffset;
    if (pc < 0 || (pc & 3) != 0 || (pc < codeSize && index[pc / 4] < 0)) pc = codeSize;
    context->pc = pc;
    if (pc < codeSize) {
        const int32_t entry = index[pc / 4];
        context->nextIndex = entry;
        if (buffer->m_pDepth[entry] != 0) VMBuffer_Reach(buffer, pc, 0);
    } else {
        context->nextIndex = 0;
    }

    if ((VM_UnitFlags(buffer) & VM_UNIT_NO_LOCALS) != 0) {
        Locals_Free(locals);
        context->locals = nullptr;
        context->localsBorrowed = 1;
    } else if (locals != nullptr) {
        context->locals = locals;
        context->localsBorrowed = 1;
    } else {
        context->locals = nullptr;
        context->localsBorrowed = VM_LOCALS_OWED;
    }
    ++context->callDepth;
    if (profiled) g_ProfileMarkHooks.push(PROFILE_KIND_SCRIPT, static_cast<uint32_t>(CScript_GetCodeIndex(script)));
    return at;
}

}  // namespace

uint8_t* VM_CallScript(CScript* script, int32_t n, uint8_t* arguments, VMContext* context, OVObjectBase* locals)
{
    return EnterScript(script, n, arguments, context, locals);
}

VM_HANDLER(DoCallBuiltin) { return CallBuiltin(OperandIndex(operand), VM_Immediate(word), sp, context); }

VM_HANDLER(DoCallScript)
{
    const int32_t index = OperandIndex(operand);
    return EnterScript(Script_Get(index - CALLABLE_SCRIPT_BASE), VM_Immediate(word), sp, context, nullptr);
}

VM_HANDLER(DoCall)
{
    int32_t n = VM_Immediate(word);
    if (VM_Type1(word) == VM_TYPE_INT32 && VM_HasOperand(word))
        return CallByIndex(OperandIndex(operand), n, sp, context);
    if (VM_Type1(word) != VM_TYPE_VARIABLE) {
        VM_Error(context, "DoCall :: Execution Engine type error");
        return sp;
    }
    // callv: the callee on top, the target beneath it, then the arguments.
    RValue callee = VM_ValueAt(sp);
    RValue target = VM_ValueAt(sp + 16);
    RValue undefined;
    RValue_InitUndefined(&undefined);
    VM_PutValue(sp, undefined);
    VM_PutValue(sp + 16, undefined);
    uint8_t* args = sp + 32;
    struct Held {
        RValue* callee;
        RValue* target;
        ~Held()
        {
            RValue_Release(callee);
            RValue_Release(target);
        }
    } held{&callee, &target};

    if (!CalleeAsMethod(&callee, context)) return sp + 16;
    if (RValue_Kind(&callee) != VALUE_OBJECT || callee.obj == nullptr || callee.obj->m_objectKind != OBJECT_KIND_METHOD) {
        if (RValue_Kind(&callee) == VALUE_UNSET)
            JS_ThrowReferenceError("Invalid callv target");
        else if (!g_VMSwitches.ignoreBadRefs)
            Error_Show("Invalid callv target #2");
        return sp + 16;
    }
    auto* method = static_cast<CScriptRef*>(callee.obj);

    // Self: a bound struct, else what the target names.
    OVObjectBase* self = context->self;
    bool selfChosen = false;
    if (method->m_boundSelf.kind == VALUE_OBJECT && method->m_boundSelf.obj != nullptr) {
        self = method->m_boundSelf.obj;
        selfChosen = true;
        if (OVObjectBase* bound = BoundArguments(method); bound != nullptr && ElementStore_Of(bound) != nullptr) {
            OVObjectBase* store = ElementStore_Of(bound);
            const int32_t count = store->m_slotCount;
            if (count > 0) {
                // The bound arguments go below the given ones: the stack grows first.
                uint8_t* reserved = VM_ReserveStack(args, 16 * static_cast<int64_t>(count), context);
                if (reserved == nullptr) return sp;
                sp += reserved - args;
                args = reserved - 16 * static_cast<int64_t>(count);
                for (int32_t i = 0; i < count; ++i) {
                    RValue copy;
                    const RValue* element = store->m_pSlots != nullptr ? &store->m_pSlots[i] : nullptr;
                    if (element != nullptr && RValue_Kind(element) != VALUE_UNSET)
                        RValue_CopyConstruct(&copy, element);
                    else
                        RValue_InitUndefined(&copy);
                    VM_PutValue(args + 16 * i, copy);
                }
                n += count;
            }
        }
    }
    const bool scriptForm = method->m_pScript != nullptr;
    if (!selfChosen) {
        switch (RValue_Kind(&target)) {
        case VALUE_REAL:
        case VALUE_INT32:
        case VALUE_INT64: break;
        case VALUE_PTR:
        case VALUE_OBJECT: self = target.obj; break;
        case VALUE_REF: {
            OVObjectBase* first = Target_FirstInstance(VM_AsInstance(context->self), VM_AsInstance(context->other),
                                                       RValue_ToInt32(&target));
            if (first != nullptr)
                self = first;
            else if (!scriptForm)
                Error_Show("Unable to get object for index %d\n", RValue_ToInt32(&target));
            break;
        }
        default:
            if (scriptForm) self = nullptr;
            break;
        }
    }

    if (!scriptForm) {
        // A method whose code is a compiled routine is no target either.
        if (method->m_pNativeRoutine == nullptr) {
            Error_Show("Invalid callv target #1");
            return sp + 16;
        }
        RValue result;
        RValue_InitUndefined(&result);
        {
            VMTryFrameScope tryFrame(context, args + 16 * static_cast<int64_t>(n));
            AlignedArguments arguments(args, n, 0);
            Method_Invoke(self, context->other, &result, method, n, arguments.Get());
        }
        g_VM.current = context;
        if (JS_ExceptionPending()) {
            ReleaseValues(args, n);
            RValue_Release(&result);
            return sp;
        }
        if (n == 0) return VM_PushValue(args, &result);
        return ReplaceArguments(args, n, &result);
    }

    CCode* code = method->m_pScript->GetCode();
    VMBuffer* buffer = code != nullptr ? VM_CodeBuffer(code) : nullptr;
    OVObjectBase* locals = nullptr;
    if (buffer != nullptr && (VM_UnitFlags(buffer) & VM_UNIT_NO_LOCALS) == 0) {
        locals = Locals_Create(g_VariableChunkCounts.localCount);
        if (method->m_scope.kind == VALUE_OBJECT) locals->m_pPoolPrevious = method->m_scope.obj;
    }
    const int32_t length = Method_DeclaredLength(method);
    if (length > n) {
        uint8_t* reserved = VM_ReserveStack(args, 16 * static_cast<int64_t>(length - n), context);
        if (reserved == nullptr) {
            Locals_Free(locals);
            return args;
        }
        args = PadArguments(reserved, n, length - n);
        n = length;
    }
    uint8_t* result = VM_CallScript(method->m_pScript, n, args, context, locals);
    if (buffer != nullptr && locals != nullptr && (VM_UnitFlags(buffer) & VM_UNIT_KEEPS_LOCALS) == 0)
        context->localsBorrowed = 0;
    if (buffer != nullptr && !context->failed) {
        context->self = self;
        g_CurrentArrayOwner = reinterpret_cast<uint64_t>(self);
    }
    return result;
}
