// Script exceptions and the machine: the try built-ins' view of the running
// frame, a thrown value taken by a bytecode try record, methods and accessors
// whose code is bytecode, and the call stack built-in.
#include "runner/bytecode/vm_exceptions.h"

#include <algorithm>
#include <cstdio>

#include "runner/bytecode/vm_exec.h"
#include "runner/bytecode/vm_frames.h"
#include "runner/bytecode/vm_handlers.h"
#include "runner/core/array/array_access.h"
#include "runner/core/array/arguments.h"
#include "runner/core/error/error.h"
#include "runner/core/error/stack_trace.h"
#include "runner/core/gc/gc.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/object/method_call.h"
#include "runner/core/object/object_base.h"
#include "runner/core/object/script_ref.h"
#include "runner/core/profile_marks.h"
#include "runner/script/argument_getters.h"
#include "runner/script/code.h"
#include "runner/script/script.h"
#include "runner/script/variable_chunk.h"

namespace {

// Lets a thrown script value land in a bytecode handler and lets the object runtime call bytecode
// methods. While a built-in works on a running frame, a VMTryFrameScope publishes that frame's try
// list, self and other through g_pVMTryFrame, and this pointer heads the chain of such scopes.
// TakeException first writes those views back into the frame records, then walks the contexts from
// the newest outwards and fills g_VM.exceptionTarget. Methods and accessors share one path that
// prepares locals and arguments before handing over to VM_ExecCode.
VMTryFrameScope* s_innermost = nullptr;

// Frame links are distances from the top of the stack block, not addresses, and a negative link
// ends the chain.
uint8_t* FrameAbove(VMContext* context, const VMFrameRecord& record)
{
    return record.callerFrame < 0 ? nullptr : VM_StackTop(context) - record.callerFrame;
}

bool OffsetStartsInstruction(const VMContext* context, int32_t offset)
{
    // The size test comes before the table lookup so that the index stays inside it. With codeSize
    // 40, offset 40 passes as the end of the code, 44 fails the last test and 38 fails the
    // alignment test.
    return offset >= 0 && (offset & 3) == 0 &&
           (offset >= context->codeSize || context->instructionIndex[offset / 4] >= 0) &&
           offset <= context->codeSize;
}

bool TakeException()
{
    // A built-in may have changed the try list in its view only, so the records must be brought up
    // to date before they are searched.
    VMTryFrameScope::SyncAll();
    for (VMContext* context = g_VM.current; context != nullptr; context = context->previous) {
        // A context without a block has already given its stack back and has no frames to search.
        if (context->stackBlock == nullptr) continue;
        uint8_t* found = nullptr;
        uint8_t* at = context->frameRecord;
        for (int32_t depth = context->callDepth; depth >= 0 && at != nullptr; --depth) {
            // A frame that fails the check ends the whole search, outer contexts included, and the
            // value counts as not taken.
            if (!VM_CheckFrame(at, context)) return false;
            const VMFrameRecord record = VM_LoadFrame(at);
            if (record.tryRecord != nullptr) {
                found = at;
                break;
            }
            at = FrameAbove(context, record);
        }
        // The frames of a run without a handler stay in place here; that run's own cleanup pops
        // them as the exception passes through.
        if (found == nullptr) continue;
        TryRecord* handler = VM_LoadFrame(found).tryRecord;
        // A catch block takes precedence over a finally block, and -1 means the record lacks that
        // one.
        const int32_t offset = handler->catchOffset != -1 ? handler->catchOffset : handler->finallyOffset;
        if (offset == -1) continue;
        // Frames called from inside the try block are popped first, so that the handler's frame is
        // the running one again.
        while (context->frameRecord != found && context->callDepth > 0)
            VM_PopFrame(context->stackPointer, context);
        if (!OffsetStartsInstruction(context, offset)) continue;
        context->pc = offset;
        context->self = handler->self;
        context->other = handler->other;
        // The handler stores distances from the stack top, which become addresses in the block the
        // context has now.
        uint8_t* top = VM_StackTop(context);
        g_VM.exceptionTarget.context = context;
        g_VM.exceptionTarget.stackPosition = top - handler->stackPosition;
        g_VM.exceptionTarget.arguments = reinterpret_cast<RValue*>(top - handler->argsOffset);
        g_VM.exceptionTarget.argumentCount = handler->argc;
        g_VM.exceptionTarget.gcContextDepth = handler->gcContextDepth;
        g_VM.exceptionTarget.hookPc = handler->hookPc;
        return true;
    }
    return false;
}

CCode* MethodCode(const CScriptRef* method)
{
    return method->m_pScript != nullptr ? method->m_pScript->GetCode() : nullptr;
}

// A method's arguments extended to its declared "length": a copy of them
// whose extra entries are undefined, freed after the run. A list long
// enough is used as it is.
class PaddedArguments {
public:
    PaddedArguments(int32_t argc, RValue* args, int32_t length) : m_count(argc), m_args(args)
    {
        // With enough arguments, or a length of 0, the caller's list is borrowed and m_copy stays
        // null. With argc 1 and length 3, entry 0 is copied, entries 1 and 2 are undefined and the
        // count becomes 3.
        if (length <= argc) return;
        m_copy = static_cast<RValue*>(MM_Alloc(sizeof(RValue) * static_cast<uint64_t>(length)));
        for (int32_t i = 0; i < length; ++i) {
            if (i < argc)
                RValue_CopyConstruct(&m_copy[i], &args[i]);
            else
                RValue_InitUndefined(&m_copy[i]);
        }
        m_count = length;
        // The run hands changed arguments back into the list it was given, so after padding they
        // land in this copy and the caller's own values stay as they were.
        m_args = m_copy;
    }
    ~PaddedArguments()
    {
        if (m_copy == nullptr) return;
        for (int32_t i = 0; i < m_count; ++i) RValue_Release(&m_copy[i]);
        MM_Free(m_copy);
    }
    PaddedArguments(const PaddedArguments&) = delete;
    PaddedArguments& operator=(const PaddedArguments&) = delete;

    int32_t Count() const { return m_count; }
    RValue* Get() const { return m_args; }

private:
    int32_t m_count;
    RValue* m_args;
    RValue* m_copy = nullptr;
};

// The Arguments object of a call whose code uses `arguments`: it lives as
// long as the frame that made it. The machine reads the arguments from the
// frame, not from it.
class ArgumentsObject {
public:
    ArgumentsObject(bool wanted, CScriptRef* method, int32_t argc, const RValue* args)
    {
        RValue_InitUndefined(&m_value);
        if (!wanted) return;
        Arguments_Create(&m_value, method, argc, args, false);
        // The root keeps a collection during the run from freeing the object, as m_value lives on
        // the native stack.
        GC_AddRoot(m_value.obj);
    }
    ~ArgumentsObject()
    {
        if (RValue_Kind(&m_value) == VALUE_OBJECT) GC_RemoveRoot(m_value.obj);
    }
    ArgumentsObject(const ArgumentsObject&) = delete;
    ArgumentsObject& operator=(const ArgumentsObject&) = delete;

private:
    RValue m_value;
};

// Frees the locals object after the run unless the code keeps it.
struct LocalsRelease {
    OVObjectBase* locals;
    ~LocalsRelease() { Locals_Free(locals); }
};

void RunBytecode(OVObjectBase* self, OVObjectBase* other, RValue* result, CScriptRef* method, int32_t argc,
                 RValue* args, bool padToLength)
{
    CCode* code = MethodCode(method);
    VMBuffer* buffer = code != nullptr ? VM_CodeBuffer(code) : nullptr;
    if (buffer == nullptr) {
        Error_Show("Unable to run function %s: it has no bytecode",
                   method->m_pName != nullptr ? method->m_pName : "<unnamed>");
        return;
    }
    const int32_t flags = VM_UnitFlags(buffer);
    OVObjectBase* locals = nullptr;
    if ((flags & VM_UNIT_NO_LOCALS) == 0) {
        // The larger count wins: a unit count of 3 and a global count of 10 give 10.
        locals = Locals_Create(std::max(buffer->m_localsCount, g_VariableChunkCounts.localCount));
        if (method->m_scope.kind == VALUE_OBJECT) locals->m_pPoolPrevious = method->m_scope.obj;
    }
    // Code that keeps its locals (or uses `arguments`) leaves them to the collector.
    LocalsRelease release{(flags & (VM_UNIT_USES_ARGUMENTS | VM_UNIT_KEEPS_LOCALS)) == 0 ? locals : nullptr};
    PaddedArguments padded(argc, args, padToLength ? Method_DeclaredLength(method) : 0);
    // This takes the caller's own argc and args, so padding doesn't show up in it.
    ArgumentsObject arguments((flags & VM_UNIT_USES_ARGUMENTS) != 0, method, argc, args);
    ProfileMarkScope mark(PROFILE_KIND_SCRIPT, static_cast<uint32_t>(code->m_codeIndex));
    // Locals passed in count as borrowed, so the run leaves them to LocalsRelease. When they are
    // null, the run makes and frees its own.
    VM_ExecCode(code, self, other, result, locals, padded.Count(), padded.Get());
}

void RunMethod(OVObjectBase* self, OVObjectBase* other, RValue* result, CScriptRef* method, int32_t argc,
               RValue* args)
{
    RunBytecode(self, other, result, method, argc, args, true);
}

// The object serves as both self and other, and the arguments go in without padding.
void RunAccessor(OVObjectBase* self, RValue* out, CScriptRef* method, int32_t argc, RValue* args)
{
    RunBytecode(self, self, out, method, argc, args, false);
}

}  // namespace

// Scopes must end in the reverse order of their creation, since each one saves the previous view
// and scope and puts them back.
VMTryFrameScope::VMTryFrameScope(VMContext* context, uint8_t* stackPosition)
    : m_savedFrame(g_pVMTryFrame), m_outer(s_innermost), m_context(context), m_record(context->frameRecord)
{
    m_frame.marker = VMTryFrame::MARKER;
    m_frame.tryList = m_record != nullptr ? VM_LoadFrame(m_record).tryRecord : nullptr;
    m_frame.stackPosition = VM_DistanceFromTop(context, stackPosition);
    m_frame.argc = context->argumentCount;
    m_frame.argsOffset = VM_DistanceFromTop(context, context->arguments);
    m_frame.self = context->self;
    m_frame.other = context->other;
    m_frame.pc = context->instructionPc;
    g_pVMTryFrame = &m_frame;
    s_innermost = this;
}

VMTryFrameScope::~VMTryFrameScope()
{
    // A null record means there was no frame or SyncAll has already written the view. Writing
    // again could overwrite what TakeException has since set or touch a popped frame.
    if (m_record != nullptr) {
        VMFrameRecord record = VM_LoadFrame(m_record);
        record.tryRecord = m_frame.tryList;
        VM_StoreFrame(m_record, record);
        m_context->self = m_frame.self;
        m_context->other = m_frame.other;
    }
    g_pVMTryFrame = m_savedFrame;
    s_innermost = m_outer;
}

void VMTryFrameScope::SyncAll()
{
    for (VMTryFrameScope* scope = s_innermost; scope != nullptr; scope = scope->m_outer) {
        if (scope->m_record == nullptr) continue;
        VMFrameRecord record = VM_LoadFrame(scope->m_record);
        record.tryRecord = scope->m_frame.tryList;
        VM_StoreFrame(scope->m_record, record);
        scope->m_context->self = scope->m_frame.self;
        scope->m_context->other = scope->m_frame.other;
        // Clearing the record makes the write happen once per scope; the destructor then restores
        // just the two global pointers.
        scope->m_record = nullptr;
    }
}

void VM_InstallRuntimeHooks()
{
    g_BytecodeRuntimeHooks.runMethod = RunMethod;
    g_BytecodeRuntimeHooks.runAccessor = RunAccessor;
    g_BytecodeRuntimeHooks.takeException = TakeException;
}

void F_DebugGetCallstack(RValue& result, CInstance* /*self*/, CInstance* /*other*/, int32_t argc, RValue* args)
{
    const int32_t maxDepth = argc > 0 ? Arg_GetInt32(args, 0) : 100;
    int32_t count = 0;
    for (const StackTraceFrame* frame = g_StackTraceHead; frame != nullptr; frame = frame->next) ++count;
    // With 5 frames, a limit of 3 shows 3, and a negative limit shows none.
    const int32_t shown = std::max(0, std::min(count, maxDepth));
    // A new array of shown + 1 real zeros.
    RValue_Release(&result);
    RValue_InitUndefined(&result);
    // Writing at index shown sizes the array in one step; the loop below stops before that entry,
    // which keeps its zero.
    Array_ElementForWrite(&result, shown);
    RefArray* array = result.arr;
    const StackTraceFrame* frame = g_StackTraceHead;
    for (int32_t i = 0; i < shown && frame != nullptr; ++i, frame = frame->next) {
        char text[1024];
        if (frame->line < 0)
            std::snprintf(text, sizeof text, "%s", frame->name != nullptr ? frame->name : "");
        else
            std::snprintf(text, sizeof text, "%s:%d", frame->name != nullptr ? frame->name : "", frame->line + 1);
        RValue_SetString(RefArray_Element(array, i), text);
    }
}
