// The instruction loop: VM_RunFast over the prepared handlers, VM_Run over
// the slot table with the debugger's hooks (servicing the link, single
// stepping, break requests).
#include <cstring>

#include "platform/kernel/process.h"
#include "runner/bytecode/vm_exec.h"
#include "runner/bytecode/vm_fast_ops.h"
#include "runner/bytecode/vm_frames.h"
#include "runner/bytecode/vm_format.h"
#include "runner/bytecode/vm_handlers.h"
#include "runner/bytecode/vm_lines.h"
#include "runner/bytecode/vm_stack_items.h"
#include "runner/bytecode/vm_value_forms.h"
#include "runner/bytecode/vm_variable_forms.h"
#include "runner/bytecode/vm_verify.h"
#include "runner/core/array/indexed_access.h"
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
uint8_t* ResumeAtHandler(VMContext* context, const uint8_t* frame)
{
    VMExceptionTarget& target = g_VM.exceptionTarget;
    if (target.context != context) return nullptr;
    uint8_t* sp = target.stackPosition - 16;
    if (sp < context->stackBlock || target.stackPosition > context->frameRecord) {
        VM_Error(context, "Bytecode of %s resumes a try outside its frame", context->name);
        target = VMExceptionTarget{};
        return nullptr;
    }
    // What the try's code still held over that place goes first.
    VM_ReleaseItemsOverTry(context, frame, target.stackPosition);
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
    const int32_t hookPc = target.hookPc;
    target = VMExceptionTarget{};
    context->nextIndex = IndexAt(context, context->pc);
    VMBuffer_Reach(context->buffer, context->pc, static_cast<int32_t>(context->frameRecord - sp), hookPc);
    // A handler that throws into itself loops without a branch: once the
    // process is asked to stop, the run ends here as at a branch's pump.
    if (Process_StopRequested()) VM_EndRun(context);
    return sp;
}

// The pair of doubles on top as op leaves them: the right operand on top.
template <typename Op>
inline uint8_t* DoublePair(uint8_t* sp, Op op)
{
    const double result = op(VM_Peek<double>(sp + 8), VM_Peek<double>(sp));
    std::memcpy(sp + 8, &result, 8);
    return sp + 8;
}

template <typename Op>
inline uint8_t* IntPair(uint8_t* sp, Op op)
{
    const int32_t result = op(VM_Peek<int32_t>(sp + 4), VM_Peek<int32_t>(sp));
    std::memcpy(sp + 4, &result, 4);
    return sp + 4;
}

// The double on top with a constant right operand, in place.
template <typename Op>
inline void WithConstant(uint8_t* sp, double constant, Op op)
{
    const double result = op(VM_Peek<double>(sp), constant);
    std::memcpy(sp, &result, 8);
}

// A constant comparison with its branch, for one mode: the top against the
// step's constant, popped, then the branch (counted as its handler counts).
// The push alone where the push's margin check, a NaN or the message pump's
// branch would stop the run before the branch.
#define VM_COMPARE_CONSTANT_BRANCH(mode)                                              \
    {                                                                                 \
        const double d = VM_Peek<double>(sp) - s->constant;                           \
        if (sp - 8 < low || std::isnan(d) || pumps()) goto pushDouble;                \
        ++branches;                                                                   \
        sp += 8;                                                                      \
        last = s + 2;                                                                 \
        s = VM_ByDifference(mode, d, epsilon) == s->onTrue ? s->target : s + 3;       \
        VM_DISPATCH();                                                                \
    }
// The same for the two doubles on top; their comparison alone where a NaN
// or the pump's branch would stop the run.
#define VM_COMPARE_BRANCH(mode)                                                       \
    {                                                                                 \
        const double d = VM_Peek<double>(sp + 8) - VM_Peek<double>(sp);               \
        if (std::isnan(d) || pumps()) goto compare;                                   \
        ++branches;                                                                   \
        sp += 16;                                                                     \
        last = s + 1;                                                                 \
        s = VM_ByDifference(mode, d, epsilon) == s->onTrue ? s->target : s + 2;       \
        VM_DISPATCH();                                                                \
    }

// Runs instructions in place from the context's pc for as long as each one
// has a form in place (the unit's prepared steps, vm_fast_ops.h) and its
// common case holds, leaving the context as their handlers would (pc, the
// next instruction's number, the instruction's address); returns the stack
// pointer at the first instruction that needs its handler, at the code's end
// (whose entry has no form), or where the stack runs low. Only a push lowers
// the stack pointer, so only a push checks the margin after it. A branch
// counts as its handler counts, and leaves each 4096th (the message pump's)
// to it. Every form ends in a dispatch of its own, so that the processor
// predicts each one's successor apart from the others'.
uint8_t* RunInPlace(VMContext* context, uint8_t* sp)
{
    static const void* const kForms[] = {
        &&out,          &&pushDouble,   &&pushInt,      &&addDouble,    &&subDouble,    &&mulDouble,
        &&divDouble,    &&addInt,       &&subInt,       &&mulInt,       &&compare,      &&branch,
        &&branchTrue,   &&branchFalse,  &&dupDouble,    &&dupInt,       &&addConstant,  &&subConstant,
        &&mulConstant,  &&divConstant,  &&lessConstant, &&atMostConstant, &&equalConstant, &&unequalConstant,
        &&atLeastConstant, &&greaterConstant, &&less,   &&atMost,       &&equal,        &&unequal,
        &&atLeast,      &&greater,
        &&pushArgument, &&pushMember,   &&pushSelfMember, &&pushOtherMember, &&pushLocal, &&pushGlobal,
        &&popMember,    &&popLocal,     &&pushArgumentMember, &&popArgumentMember,
        &&dropValue,    &&joinTexts,    &&addValueDouble, &&addConstantToValue, &&joinArgumentMembers,
    };
    static_assert(sizeof kForms / sizeof kForms[0] == VM_FORM_COUNT, "a label for every form, in its order");
    // Held apart from the context: the stores to the stack could alias it,
    // and nothing run in place changes these.
    const VMStep* const steps = context->buffer->m_pSteps;
    const uint8_t* const low = context->stackBlock + VM_STACK_MARGIN;
    const double epsilon = g_MathEpsilon;
    uint32_t branches = g_VM.branchCount;
    const VMStep* s = steps + context->nextIndex;
    const VMStep* last = nullptr;
    bool taken = false;
    const auto add = [](auto l, auto r) { return l + r; };
    const auto sub = [](auto l, auto r) { return l - r; };
    const auto mul = [](auto l, auto r) { return l * r; };
    const auto div = [](double l, double r) { return l / r; };
    // The branch counter's next count is the message pump's.
    const auto pumps = [&branches] { return ((branches + 1) & 0xfff) == 0; };
#define VM_DISPATCH() goto* kForms[s->form]
#define VM_NEXT(n)         \
    do {                   \
        last = s + (n)-1;  \
        s += (n);          \
        VM_DISPATCH();     \
    } while (false)
#define VM_NEXT_AFTER_PUSH()    \
    do {                        \
        last = s;               \
        ++s;                    \
        if (sp < low) goto out; \
        VM_DISPATCH();          \
    } while (false)

    if (sp < low) goto out;
    VM_DISPATCH();
pushDouble:
    sp = VM_PushItem(sp, s->constant);
    VM_NEXT_AFTER_PUSH();
pushInt:
    sp = VM_PushItem<int32_t>(sp, s->immediate);
    VM_NEXT_AFTER_PUSH();
addDouble:
    sp = DoublePair(sp, add);
    VM_NEXT(1);
subDouble:
    sp = DoublePair(sp, sub);
    VM_NEXT(1);
mulDouble:
    sp = DoublePair(sp, mul);
    VM_NEXT(1);
divDouble:
    sp = DoublePair(sp, div);
    VM_NEXT(1);
addInt:
    sp = IntPair(sp, Int32_WrapAdd);
    VM_NEXT(1);
subInt:
    sp = IntPair(sp, Int32_WrapSub);
    VM_NEXT(1);
mulInt:
    sp = IntPair(sp, Int32_WrapMul);
    VM_NEXT(1);
compare : {
    const double d = VM_Peek<double>(sp + 8) - VM_Peek<double>(sp);
    if (std::isnan(d)) goto out;
    sp = VM_PushItem<int32_t>(sp + 16, VM_ByDifference(s->mode, d, epsilon) ? 1 : 0);
    VM_NEXT(1);
}
branch:
    if (pumps()) goto out;
    ++branches;
    last = s;
    s = s->target;
    VM_DISPATCH();
branchTrue:
    taken = VM_Peek<int32_t>(sp) != 0;
    goto conditional;
branchFalse:
    taken = VM_Peek<int32_t>(sp) == 0;
conditional:
    if (pumps()) goto out;
    ++branches;
    sp += 4;
    last = s;
    s = taken ? s->target : s + 1;
    VM_DISPATCH();
dupDouble:
    // Where the stack has room for the copy without growing (dup grows it
    // first when it has not).
    if (sp - 8 < low) goto out;
    sp = VM_PushItem(sp, VM_Peek<double>(sp));
    VM_NEXT(1);
dupInt:
    if (sp - 4 < low) goto out;
    sp = VM_PushItem(sp, VM_Peek<int32_t>(sp));
    VM_NEXT(1);
    // A constant and its operation: the push alone where its margin check
    // would stop the run before the operation.
addConstant:
    if (sp - 8 < low) goto pushDouble;
    WithConstant(sp, s->constant, add);
    VM_NEXT(2);
subConstant:
    if (sp - 8 < low) goto pushDouble;
    WithConstant(sp, s->constant, sub);
    VM_NEXT(2);
mulConstant:
    if (sp - 8 < low) goto pushDouble;
    WithConstant(sp, s->constant, mul);
    VM_NEXT(2);
divConstant:
    if (sp - 8 < low) goto pushDouble;
    WithConstant(sp, s->constant, div);
    VM_NEXT(2);
lessConstant:
    VM_COMPARE_CONSTANT_BRANCH(1)
atMostConstant:
    VM_COMPARE_CONSTANT_BRANCH(2)
equalConstant:
    VM_COMPARE_CONSTANT_BRANCH(3)
unequalConstant:
    VM_COMPARE_CONSTANT_BRANCH(4)
atLeastConstant:
    VM_COMPARE_CONSTANT_BRANCH(5)
greaterConstant:
    VM_COMPARE_CONSTANT_BRANCH(6)
less:
    VM_COMPARE_BRANCH(1)
atMost:
    VM_COMPARE_BRANCH(2)
equal:
    VM_COMPARE_BRANCH(3)
unequal:
    VM_COMPARE_BRANCH(4)
atLeast:
    VM_COMPARE_BRANCH(5)
greater:
    VM_COMPARE_BRANCH(6)
    // Variable pushes and pops (vm_variable_forms.h): each in its common
    // case, anything else (an unset or missing variable, an array, a
    // property, a holder that is no struct) to its handler. A read leaves
    // the index-out-of-range record clear, as the handlers' reads do.
    {
        RValue value;
        RValue holder;
        RValue* cell;
        OVObjectBase* owner;
    pushArgument:
        if (s->immediate >= context->argumentCount)
            RValue_InitUndefined(&value);
        else if (!VM_CopyPlainCell(&value, &context->arguments[s->immediate]))
            goto out;
        IndexOutOfRange_Clear();
        sp = VM_PutValue(sp - 16, value);
        VM_NEXT_AFTER_PUSH();
    pushMember:
        // The struct's item goes without a release: an object item holds no count.
        if (context->frameRecord - sp < 16) goto out;
        cell = VM_StructMemberCell(VM_ValueAt(sp), s->variable);
        if (cell == nullptr || !VM_CopyPlainCell(&value, cell)) goto out;
        IndexOutOfRange_Clear();
        VM_PutValue(sp, value);
        VM_NEXT(1);
    pushSelfMember:
        owner = context->self;
        goto pushObjectMember;
    pushOtherMember:
        owner = context->other;
    pushObjectMember:
        cell = VM_ObjectMemberCell(owner, s->variable);
        goto pushCell;
    pushLocal:
        // Locals still owed are made by the handler.
        owner = context->localsBorrowed == VM_LOCALS_OWED ? nullptr : context->locals;
        goto pushSlotCell;
    pushGlobal:
        owner = g_pGlobalObject;
    pushSlotCell:
        if (owner == nullptr || owner->m_slotCount == 0) goto out;
        cell = VariableCell_Find(owner, s->variable);
    pushCell:
        if (cell == nullptr || !VM_CopyPlainCell(&value, cell)) goto out;
        IndexOutOfRange_Clear();
        sp = VM_PutValue(sp - 16, value);
        VM_NEXT_AFTER_PUSH();
    popMember:
        if (context->frameRecord - sp < 32) goto out;
        holder = VM_ValueAt(sp);
        cell = VM_StructMemberCell(holder, s->variable);
        if (cell == nullptr || !VM_MoveIntoCell(cell, VM_ValueAt(sp + 16), holder.obj)) goto out;
        IndexOutOfRange_Clear();
        sp += 32;
        VM_NEXT(1);
    popLocal:
        owner = context->localsBorrowed == VM_LOCALS_OWED ? nullptr : context->locals;
        if (owner == nullptr || context->frameRecord - sp < 16) goto out;
        cell = VariableCell_Find(owner, s->variable);
        if (cell == nullptr || !VM_MoveIntoCell(cell, VM_ValueAt(sp), owner)) goto out;
        sp += 16;
        VM_NEXT(1);
        // An argument's struct and its member: the argument's push alone
        // where the struct or the member is not the common case, or where
        // the push's margin check would stop the run before the member.
    pushArgumentMember:
        if (s->immediate >= context->argumentCount || sp - 16 < low) goto pushArgument;
        cell = VM_StructMemberCell(context->arguments[s->immediate], s->variable);
        if (cell == nullptr || !VM_CopyPlainCell(&value, cell)) goto pushArgument;
        IndexOutOfRange_Clear();
        sp = VM_PutValue(sp - 16, value);
        VM_NEXT(2);
    popArgumentMember:
        if (s->immediate >= context->argumentCount || sp - 16 < low) goto pushArgument;
        owner = context->arguments[s->immediate].obj;
        cell = VM_StructMemberCell(context->arguments[s->immediate], s->variable);
        if (cell == nullptr || context->frameRecord - sp < 16 || !VM_MoveIntoCell(cell, VM_ValueAt(sp), owner))
            goto pushArgument;
        IndexOutOfRange_Clear();
        sp += 16;
        VM_NEXT(2);
        // Whole values: an unset value dropped is the handler's reference
        // error, a pair other than these two its handler's.
    dropValue:
        value = VM_ValueAt(sp);
        if (RValue_Kind(&value) == VALUE_UNSET) goto out;
        RValue_Release(&value);
        RValue_InitUndefined(&value);
        VM_PutValue(sp, value);
        sp += 16;
        VM_NEXT(1);
    joinTexts:
        if (!VM_JoinTextValues(&sp)) goto out;
        VM_NEXT(1);
    addValueDouble:
        value = VM_ValueAt(sp + 8);
        if (RValue_Kind(&value) != VALUE_REAL) goto out;
        RValue_InitReal(&value, value.real + VM_Peek<double>(sp));
        value.flags = 0;
        sp = VM_PutValue(sp + 8, value);
        VM_NEXT(1);
    addConstantToValue:
        value = VM_ValueAt(sp);
        if (sp - 8 < low || RValue_Kind(&value) != VALUE_REAL) goto pushDouble;
        RValue_InitReal(&value, value.real + s->constant);
        value.flags = 0;
        VM_PutValue(sp, value);
        VM_NEXT(2);
    joinArgumentMembers: {
        // Both pushes' margin checks, as the first pair's alone would stop
        // the run before the second.
        const VMStep* const second = s + 2;
        if (s->immediate >= context->argumentCount || second->immediate >= context->argumentCount || sp - 32 < low)
            goto pushArgumentMember;
        const RValue* left = VM_StructMemberCell(context->arguments[s->immediate], s->variable);
        const RValue* right = VM_StructMemberCell(context->arguments[second->immediate], second->variable);
        if (left == nullptr || right == nullptr || RValue_Kind(left) != VALUE_STRING ||
            RValue_Kind(right) != VALUE_STRING || left->str == nullptr || right->str == nullptr)
            goto pushArgumentMember;
        IndexOutOfRange_Clear();
        VM_JoinTexts(&value, left->str, right->str);
        sp = VM_PutValue(sp - 16, value);
        VM_NEXT(5);
    }
    }
out:
#undef VM_NEXT_AFTER_PUSH
#undef VM_NEXT
#undef VM_DISPATCH
    context->pc = s->at;
    context->nextIndex = static_cast<int32_t>(s - steps);
    if (last != nullptr) context->instructionPc = last->at;
    g_VM.branchCount = branches;
    return sp;
}
#undef VM_COMPARE_BRANCH
#undef VM_COMPARE_CONSTANT_BRANCH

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
                if (context->kinds[context->nextIndex] != VM_FORM_NONE) {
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
                // The error may be a script exception: what the stack holds goes first.
                context->stackPointer = sp;
                VM_ReleaseKnownItems(context, context->frameRecord);
                VM_Error(context, "Bytecode of %s ends inside an instruction at %d", context->name, at);
                break;
            }
            VMHandler handler;
            if constexpr (kDebug) {
                // The debugger may have planted words the stack check never saw;
                // the check of the items' types still holds for the instruction.
                handler = context->handlers[context->nextIndex++];
                if (!VM_ChecksItems(handler)) handler = VM_CheckedHandler;
            } else {
                handler = context->handlers[context->nextIndex++];
            }
            context->stackPointer = sp;
            // The frame the instruction began in: a call that stops the run
            // in it has left the items under its own where they were.
            uint8_t* const frame = context->frameRecord;
            context->untaken = false;
            try {
                sp = handler(word, sp, context->bytecode + at + 4, context);
            } catch (OVQWLException& exception) {
                // A runtime error inside a bytecode try goes to its handler.
                g_VM.current = context;
                if (!VMFrames_InTryBlock()) {
                    VM_ReleaseKnownItems(context, frame);
                    throw;
                }
                JS_SetThrownValue(&exception.value);
                JS_Throw();
                if (!JS_ExceptionPending()) continue;
            } catch (...) {
                // Any other exception ends the run as well: the stack's items go with it.
                g_VM.current = context;
                VM_ReleaseKnownItems(context, frame);
                throw;
            }
            g_VM.current = context;
            if (context->failed) {
                // An error that ends the run where errors are suppressed: the
                // stack's items go with it, as with one that throws.
                VM_ReleaseKnownItems(context, frame);
                break;
            }
            if (JS_ExceptionPending()) {
                uint8_t* resumed = ResumeAtHandler(context, frame);
                if (resumed == nullptr) {
                    VM_ReleaseKnownItems(context, frame);
                    return sp;
                }
                sp = resumed;
            }
        }
        // A called unit that ran past its end returns a real 0 to its caller,
        // also when the call was the caller's last instruction: the caller
        // then runs past its own end in turn. What the unit's stack still
        // holds goes with its frame.
        if (context->callDepth <= 0 || context->failed || JS_ExceptionPending()) return sp;
        VM_ReleaseEndItems(context, sp, 0);
        sp = VM_PopFrame(sp, context);
        if (context->callDepth < 0 || context->failed) return sp;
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

void RunLoop(VMContext* context, RValue* result, bool debug)
{
    const int32_t savedCount = g_CurrentArgumentCount;
    uint8_t* sp = context->frameRecord;
    context->stackPointer = sp;
    sp = debug ? Loop<true>(context, sp) : Loop<false>(context, sp);
    context->stackPointer = sp;
    g_CurrentArgumentCount = savedCount;
    if (context->failed || JS_ExceptionPending() || context->callDepth != 0) return;
    // A ret or exit leaves its value on top. Code that ran past its end gives
    // a result only from a whole value the stack check knows to be on top
    // there, not from whatever bytes lie there; the rest of what it knows
    // the stack holds is released.
    bool onTop = context->returned;
    if (!onTop) {
        onTop = VMBuffer_EndHoldsValue(context->buffer);
        VM_ReleaseEndItems(context, sp, onTop && result != nullptr ? 16 : 0);
        if (result == nullptr) return;
    }
    if (!onTop || context->frameRecord - sp < 16) return;
    RValue value = VM_ValueAt(sp);
    if (result != nullptr) {
        RValue_Release(result);
        *result = value;
    } else {
        RValue_Release(&value);
    }
    RValue undefined;
    RValue_InitUndefined(&undefined);
    VM_PutValue(sp, undefined);
}

}  // namespace

void VM_Run(VMContext* context, RValue* result, bool freeLocals)
{
    RunLoop(context, result, true);
    VM_CloseFrames(context, true);
    VM_ReleaseStack(context);
    if (freeLocals) FreeOwnedLocals(context);
}

void VM_RunFast(VMContext* context, RValue* result)
{
    RunLoop(context, result, false);
    VM_CloseFrames(context, true);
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
