// The instruction loop: VM_RunFast over the prepared handlers, VM_Run over
// the slot table with the debugger's hooks (servicing the link, single
// stepping, break requests).
#include <cstring>

#include "runner/bytecode/vm_exec.h"
#include "runner/bytecode/vm_frames.h"
#include "runner/bytecode/vm_format.h"
#include "runner/bytecode/vm_handlers.h"
#include "runner/bytecode/vm_lines.h"
#include "runner/bytecode/vm_stack_items.h"
#include "runner/bytecode/vm_verify.h"
#include "runner/core/error/error.h"
#include "runner/core/error/error_exception.h"
#include "runner/core/gc/gc.h"
#include "runner/core/object/object_base.h"
#include "runner/core/object/object_runtime_exceptions.h"
#include "runner/core/timing.h"
#include "runner/script/script.h"

VMState g_VM;
VMDebugHooks g_VMDebugHooks;

namespace {

constexpr uint32_t kTicksBetweenServices = 20000;
constexpr int64_t kServiceIntervalUs = 500000;
int64_t s_lastServiceUs = 0;

// The number of the instruction at pc, or -1 when none starts there.
int32_t IndexAt(const VMContext* context, int32_t pc)
{
    if (pc < 0 || pc >= context->codeSize) return -1;
    return context->instructionIndex[pc / 4];
}

int32_t LineOf(const VMContext* context, int32_t pc)
{
    return DebugInfo_LineForOffset(DebugInfo_FindEntry(context->lineTable, pc), context->source, nullptr);
}

// The debugger's share of one instruction; true when the run stops here.
bool DebugStop(VMContext* context)
{
    if (g_VMDebugHooks.tickLink != nullptr && ++g_VM.tickCount > kTicksBetweenServices) {
        g_VM.tickCount = 0;
        const int64_t now = Timing_GetTimeUS();
        if (now - s_lastServiceUs > kServiceIntervalUs) {
            s_lastServiceUs = now;
            g_VMDebugHooks.tickLink();
        }
    }
    bool stop = g_VM.breakRequested;
    if (!stop && g_VM.stepMode >= 0 && context->source != nullptr) {
        const int32_t line = LineOf(context, context->instructionPc);
        const bool moved = line != g_VM.stepLine || context->source != g_VM.stepSource;
        const int32_t depth = VM_TotalDepth();
        const bool shallower = depth <= g_VM.stepDepth;
        stop = moved && (g_VM.stepMode == 0 || (shallower && g_VM.stepMode != 2) ||
                         (shallower && context->source != g_VM.stepSource));
    }
    if (!stop) return false;
    g_VM.breakRequested = false;
    g_VM.stepMode = -1;
    g_VM.current = context;
    return true;
}

// The exception a handler of this context took: the thrown value goes on the
// stack where the handler's try began.
// Returns the stack pointer to go on with, or null when the handler is not
// this context's. (The loop's own stack pointer never has its address taken,
// so that it stays in a register.)
uint8_t* ResumeAtHandler(VMContext* context)
{
    VMExceptionTarget& target = g_VM.exceptionTarget;
    if (target.context != context) return nullptr;
    uint8_t* sp = target.stackPosition - 16;
    if (sp < context->stackBlock || target.stackPosition > context->frameRecord) {
        VM_Error(context, "Bytecode of %s resumes a try outside its frame", context->name);
        target = VMExceptionTarget{};
        return nullptr;
    }
    RValue thrown;
    RValue_CopyConstruct(&thrown, JS_ThrownValue());
    VM_PutValue(sp, thrown);
    JS_SetExceptionPending(false);
    g_pCurrentArguments = target.arguments;
    g_CurrentArgumentCount = target.argumentCount;
    // Contexts that code between the try and the throw pushed and never
    // popped (the throw skipped their pops) go with it.
    const int32_t extra = GCContext_Depth() - target.gcContextDepth;
    if (target.gcContextDepth >= 0 && extra > 0) GCContext_Pop(extra);
    target = VMExceptionTarget{};
    context->nextIndex = IndexAt(context, context->pc);
    VMBuffer_Reach(context->buffer, context->pc, static_cast<int32_t>(context->frameRecord - sp));
    return sp;
}

template <bool kDebug>
uint8_t* Loop(VMContext* context, uint8_t* sp)
{
    for (;;) {
        while (context->pc < context->codeSize) {
            if (sp - context->stackBlock < VM_STACK_MARGIN) {
                uint8_t* grown = VM_EnsureStack(sp, context);
                if (grown == nullptr) break;
                sp = grown;
            }
            const int32_t at = context->pc;
            context->instructionPc = at;
            uint32_t word;
            std::memcpy(&word, context->bytecode + at, 4);
            if constexpr (kDebug) {
                context->pc = at + 4;
                if (DebugStop(context)) word = VM_STEP_WORD;
            }
            g_VM.current = context;
            const int32_t next = VM_HasOperand(word) ? at + 4 + VM_OperandSize(VM_Type1(word)) : at + 4;
            context->pc = next;
            if (next > context->codeSize) {
                VM_Error(context, "Bytecode of %s ends inside an instruction at %d", context->name, at);
                break;
            }
            VMHandler handler;
            if constexpr (kDebug) {
                // The debugger may have planted words the stack check never saw.
                handler = VM_CheckedHandler;
                ++context->nextIndex;
            } else {
                handler = context->handlers[context->nextIndex++];
            }
            context->stackPointer = sp;
            try {
                sp = handler(word, sp, context->bytecode + at + 4, context);
            } catch (OVQWLException& exception) {
                // A runtime error inside a bytecode try goes to its handler.
                g_VM.current = context;
                if (!VMFrames_InTryBlock()) throw;
                JS_SetThrownValue(&exception.value);
                JS_Throw();
                if (!JS_ExceptionPending()) continue;
            }
            g_VM.current = context;
            if (JS_ExceptionPending()) {
                uint8_t* resumed = ResumeAtHandler(context);
                if (resumed == nullptr) return sp;
                sp = resumed;
            }
        }
        // A called unit that ran past its end returns a real 0 to its caller.
        if (context->callDepth <= 0 || context->failed || JS_ExceptionPending()) return sp;
        sp = VM_PopFrame(sp, context);
        if (context->callDepth < 0 || context->pc >= context->codeSize) return sp;
        {
            RValue zero;
            RValue_InitReal(&zero, 0.0);
            zero.flags = 0;
            sp -= 16;
            std::memcpy(sp, &zero, sizeof zero);
        }
        context->nextIndex = IndexAt(context, context->pc);
    }
}

void FreeOwnedLocals(VMContext* context)
{
    if (context->localsBorrowed == 0) Locals_Free(context->locals);
    context->locals = nullptr;
}

}  // namespace

// The loop itself, for VM_ExecCode, which copies the arguments back before
// it gives the stack block back.
void VM_RunLoop(VMContext* context, RValue* result, bool debug)
{
    const int32_t savedCount = g_CurrentArgumentCount;
    uint8_t* sp = context->frameRecord;
    context->stackPointer = sp;
    sp = debug ? Loop<true>(context, sp) : Loop<false>(context, sp);
    context->stackPointer = sp;
    g_CurrentArgumentCount = savedCount;
    // Fewer than a value's 16 bytes left on the stack give no result: the
    // rest would be the frame record's.
    if (result != nullptr && context->frameRecord - sp >= 16 && !context->failed && !JS_ExceptionPending()) {
        RValue_Release(result);
        std::memcpy(result, sp, sizeof(RValue));
        RValue undefined;
        RValue_InitUndefined(&undefined);
        VM_PutValue(sp, undefined);
    }
}

void VM_Run(VMContext* context, RValue* result, bool freeLocals)
{
    VM_RunLoop(context, result, true);
    VM_ReleaseStack(context);
    if (freeLocals) FreeOwnedLocals(context);
}

void VM_RunFast(VMContext* context, RValue* result)
{
    VM_RunLoop(context, result, false);
    VM_ReleaseStack(context);
    FreeOwnedLocals(context);
}

int32_t VM_TotalDepth()
{
    int32_t depth = 0;
    for (const VMContext* context = g_VM.current; context != nullptr; context = context->previous)
        depth += 1 + context->callDepth;
    return depth;
}

void VM_EndRun(VMContext* context)
{
    if (context == nullptr) context = g_VM.current;
    if (context == nullptr) return;
    // The frames stay for the run's end to pop, with their arguments and locals.
    context->pc = context->codeSize;
    context->failed = true;
}
