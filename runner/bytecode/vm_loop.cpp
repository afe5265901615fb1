// The instruction loop: VM_RunFast over the prepared handlers, VM_Run over
// the slot table with the debugger's hooks (servicing the link, single
// stepping, break requests).
#include <cstring>

#include "runner/bytecode/vm_exec.h"
#include "runner/bytecode/vm_fast_ops.h"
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

// A taken branch's target and its instruction number, when the branch can be
// taken in place: the target starts an instruction inside the code. Else
// false, and the handler's own jump reports the fault.
inline bool FastTarget(int32_t codeSize, const int32_t* numbers, uint32_t word, int32_t at, int32_t* target,
                       int32_t* index)
{
    const int32_t to = VM_BranchTarget(word, at);
    if (to < 0 || to >= codeSize) return false;
    const int32_t number = numbers[to / 4];
    if (number < 0) return false;
    *target = to;
    *index = number;
    return true;
}

// Runs instructions in place from the context's pc for as long as each one's
// kind has a form in place and its common case holds, leaving the context as
// their handlers would (pc, the next instruction's number, the instruction's
// address); returns the stack pointer at the first instruction that needs its
// handler, at the code's end, or where the stack runs low. A branch counts as
// its handler counts, and leaves each 4096th (the message pump's) to it.
// Every form ends in a dispatch of its own, so that the processor predicts
// each one's successor apart from the others'.
uint8_t* RunInPlace(VMContext* context, uint8_t* sp)
{
    static const void* const kForms[] = {&&none, &&pushDouble, &&pushImmediate, &&add,        &&sub,        &&mul,
                                         &&div,  &&set,        &&branch,        &&branchTrue, &&branchFalse, &&dup};
    static_assert(sizeof kForms / sizeof kForms[0] == VM_FAST_DUP + 1, "a form for every kind, in its order");
    // Held apart from the context: the stores to the stack could alias it,
    // and nothing run in place changes these.
    const int32_t codeSize = context->codeSize;
    const uint8_t* const code = context->bytecode;
    const uint8_t* const kinds = context->kinds;
    const int32_t* const numbers = context->instructionIndex;
    const uint8_t* const low = context->stackBlock + VM_STACK_MARGIN;
    int32_t pc = context->pc;
    int32_t index = context->nextIndex;
    int32_t last = context->instructionPc;
    int32_t at = 0;
    int32_t next = 0;
    uint32_t word = 0;
    bool taken = false;
#define VM_DISPATCH_IN_PLACE()                                                                     \
    do {                                                                                           \
        if (pc >= codeSize || sp < low) goto none;                                                 \
        at = pc;                                                                                   \
        std::memcpy(&word, code + at, 4);                                                          \
        next = VM_HasOperand(word) ? at + 4 + VM_OperandSize(VM_Type1(word)) : at + 4;             \
        if (next > codeSize) goto none;                                                            \
        goto* kForms[kinds[index]];                                                                \
    } while (false)
#define VM_FALL_THROUGH()  \
    do {                   \
        last = at;         \
        pc = next;         \
        ++index;           \
        VM_DISPATCH_IN_PLACE(); \
    } while (false)

    VM_DISPATCH_IN_PLACE();
pushDouble : {
    double value;
    std::memcpy(&value, code + at + 4, 8);
    sp = VM_PushItem(sp, value);
    VM_FALL_THROUGH();
}
pushImmediate:
    sp = VM_PushItem<int32_t>(sp, VM_Immediate(word));
    VM_FALL_THROUGH();
add:
    if (VM_Mode(word) == 1 || VM_Mode(word) == 2 || !VM_FastPair(VMPairOp::Add, word, &sp)) goto none;
    VM_FALL_THROUGH();
sub:
    if (VM_Mode(word) == 1 || !VM_FastPair(VMPairOp::Sub, word, &sp)) goto none;
    VM_FALL_THROUGH();
mul:
    if (VM_Mode(word) == 1 || !VM_FastPair(VMPairOp::Mul, word, &sp)) goto none;
    VM_FALL_THROUGH();
div:
    if (VM_Mode(word) == 1 || !VM_FastPair(VMPairOp::Div, word, &sp)) goto none;
    VM_FALL_THROUGH();
set:
    if (!VM_FastCompare(word, &sp)) goto none;
    VM_FALL_THROUGH();
branchTrue:
    taken = VM_Peek<int32_t>(sp) != 0;
    goto conditional;
branchFalse:
    taken = VM_Peek<int32_t>(sp) == 0;
conditional:
    if (((g_VM.branchCount + 1) & 0xfff) == 0) goto none;
    if (!taken) {
        ++g_VM.branchCount;
        sp += 4;
        VM_FALL_THROUGH();
    }
    if (!FastTarget(codeSize, numbers, word, at, &next, &index)) goto none;
    ++g_VM.branchCount;
    sp += 4;
    last = at;
    pc = next;
    VM_DISPATCH_IN_PLACE();
branch:
    if (((g_VM.branchCount + 1) & 0xfff) == 0 || !FastTarget(codeSize, numbers, word, at, &next, &index)) goto none;
    ++g_VM.branchCount;
    last = at;
    pc = next;
    VM_DISPATCH_IN_PLACE();
dup:
    // One copy of a double or an int32 where the stack has room for it
    // without growing (dup grows it first when it has not).
    if ((word & 0xffff) != 0) goto none;
    if (VM_TypeByte(word) == VM_TYPE_DOUBLE && sp - 8 >= low) {
        sp = VM_PushItem(sp, VM_Peek<double>(sp));
        VM_FALL_THROUGH();
    }
    if (VM_TypeByte(word) == VM_TYPE_INT32 && sp - 4 >= low) {
        sp = VM_PushItem(sp, VM_Peek<int32_t>(sp));
        VM_FALL_THROUGH();
    }
none:
#undef VM_FALL_THROUGH
#undef VM_DISPATCH_IN_PLACE
    context->pc = pc;
    context->nextIndex = index;
    context->instructionPc = last;
    return sp;
}

// Instructions run in place (plain stack work that calls nothing) leave the
// context as a handler would: pc, the next instruction's number and the
// instruction's address; the stack pointer and the current context are
// published before each handler, the only code that reads them.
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
            if constexpr (!kDebug) {
                if (context->kinds[context->nextIndex] != VM_FAST_NONE) {
                    uint8_t* const before = sp;
                    const int32_t from = context->pc;
                    sp = RunInPlace(context, sp);
                    // Back at the top for what stopped the run in place,
                    // unless that is this very instruction's handler.
                    if (sp != before || context->pc != from) continue;
                }
            }
            const int32_t at = context->pc;
            uint32_t word;
            std::memcpy(&word, context->bytecode + at, 4);
            context->instructionPc = at;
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
