// VM_ExecCode: one run of a code unit, from the arguments going in to the
// arguments coming back, under the guard against a native stack overflow.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/kernel/threads.h"
#include "platform/window/message_box.h"
#include "runner/bytecode/vm_exceptions.h"
#include "runner/bytecode/vm_exec.h"
#include "runner/bytecode/vm_frames.h"
#include "runner/bytecode/vm_handlers.h"
#include "runner/bytecode/vm_lines.h"
#include "runner/bytecode/vm_listing.h"
#include "runner/core/command_line.h"
#include "runner/core/console.h"
#include "runner/core/error/error.h"
#include "runner/core/error/error_context.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/object/object_base.h"
#include "runner/core/object/object_runtime_exceptions.h"
#include "runner/script/code.h"
#include "runner/script/script.h"
#include "runner/script/variable_chunk.h"
#include "runner/script/vm_switches.h"

namespace {

// Below this much native stack a run is refused: the process ends with the
// stack-overflow report instead of crashing.
constexpr uintptr_t kNativeStackMargin = 256 * 1024;

bool ReportLocation(VMErrorLocation* out)
{
    const VMContext* context = g_VM.current;
    if (context == nullptr) return false;
    out->codeName = context->name;
    const LinePair* pair = DebugInfo_FindEntry(context->lineTable, context->instructionPc);
    out->line = DebugInfo_LineForOffset(pair, context->source, nullptr);
    out->hasLineInfo = out->line >= 0;
    out->sourceLine = out->hasLineInfo ? DebugInfo_SourceLineText(pair, context->source) : nullptr;
    out->self = context->self;
    out->other = context->other;
    return true;
}

[[noreturn]] void StackOverflow(const char* name)
{
    std::fputs("Stack Overflow detected!!! exiting...\n", stdout);
    std::fflush(stdout);
    if (g_DebugConsole != nullptr) g_DebugConsole->Output("Stack Overflow detected!!! exiting...\n");
    if (g_RunnerOptions.headless) {
        char text[1024];
        std::snprintf(text, sizeof text, "Stack overflow detected - %s", name);
        Error_Report(text, false, true);
    } else {
        const MessageBoxButton ok{0, "OK"};
        MessageBox_Form()->Show(MessageBoxRequest{"Stack overflow...", name, &ok, 1, true});
    }
    std::fflush(nullptr);
    std::exit(1);
}

void GuardNativeStack(const char* name)
{
    thread_local uintptr_t low = 0;
    thread_local bool known = false;
    if (!known) {
        uintptr_t high = 0;
        if (!KernelThread_StackBounds(&low, &high)) low = 0;
        known = true;
    }
    const auto here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    if (low != 0 && here < low + kNativeStackMargin) StackOverflow(name);
}

// What a run must put back however it ends, a script exception passing
// through included: the context chain, the running frame's arguments, the
// stack block and an owned locals object. A run the loop finished has given
// its block back already, and handed its arguments back before that.
class RunScope {
public:
    explicit RunScope(VMContext* context)
        : m_context(context),
          m_savedArguments(g_pCurrentArguments),
          m_savedCount(g_CurrentArgumentCount),
          m_savedOwner(g_CurrentArrayOwner)
    {}
    ~RunScope()
    {
        VM_CloseFrames(m_context, false);
        if (m_context->previous != nullptr) m_context->previous->next = nullptr;
        g_VM.current = m_context->previous;
        g_pCurrentArguments = m_savedArguments;
        g_CurrentArgumentCount = m_savedCount;
        g_CurrentArrayOwner = m_savedOwner;
        VM_ReleaseStack(m_context);
        if (m_context->localsBorrowed == 0) Locals_Free(m_context->locals);
        m_context->locals = nullptr;
    }
    RunScope(const RunScope&) = delete;
    RunScope& operator=(const RunScope&) = delete;

private:
    VMContext* m_context;
    RValue* m_savedArguments;
    int32_t m_savedCount;
    uint64_t m_savedOwner;
};

// A code unit's run takes its stack from the pool and runs the loop the
// debugger's presence asks for; the watch evaluation's has a smaller stack of
// its own from the memory manager, always the loop with the debugger's hooks,
// and frees a locals object it made itself.
enum class RunKind { Code, Watch };

constexpr int32_t kWatchStackBytes = 16384;

void Run(CCode* code, OVObjectBase* self, OVObjectBase* other, RValue* result, OVObjectBase* locals, int32_t argc,
         RValue* args, RunKind kind)
{
    VMBuffer* buffer = code != nullptr ? VM_CodeBuffer(code) : nullptr;
    if (buffer == nullptr) return;
    const char* name = code->m_pName != nullptr ? code->m_pName : "<unnamed>";
    const bool watch = kind == RunKind::Watch;
    VM_InstallErrorHooks();
    GuardNativeStack(name);
    if (!watch && g_VMSwitches.trace && g_DebugConsole != nullptr) g_DebugConsole->Output("script = %s\n", name);
    if (!watch && g_VM.codeDump && g_DebugConsole != nullptr) VM_DisassembleUnit(name, buffer, g_DebugConsole);
    if (argc < 0 || args == nullptr) argc = 0;

    VMContext context;
    if (watch) {
        context.stackBlock = static_cast<uint8_t*>(MemoryManager::Alloc(kWatchStackBytes, __FILE__, __LINE__, true));
        context.stackSize = kWatchStackBytes;
    } else {
        context.stackBlock = VM_TakeStackBlock();
        context.stackSize = VM_STACK_BLOCK_BYTES;
    }
    const int32_t count = std::max(argc, buffer->DeclaredArguments());
    // The arguments sit below the top 16 bytes of the block, the first
    // frame record below them; a count that leaves no room is refused.
    const int64_t frameBytes = static_cast<int64_t>(count) * 16 + 16 + VM_FRAME_RECORD_BYTES;
    if (frameBytes > context.stackSize - VM_STACK_MARGIN) {
        VM_ReleaseStack(&context);
        VM_Error(&context, "Too many arguments (%d) for %s", count, name);
        return;
    }
    auto* arguments = reinterpret_cast<RValue*>(context.stackBlock + context.stackSize - 16 - count * 16);
    for (int32_t i = 0; i < count; ++i) {
        if (i < argc)
            RValue_CopyConstruct(&arguments[i], &args[i]);
        else
            RValue_InitUndefined(&arguments[i]);
    }
    uint8_t* frame = reinterpret_cast<uint8_t*>(arguments) - VM_FRAME_RECORD_BYTES;
    VM_WriteBottomFrame(frame, count);
    context.callerArguments = args;
    context.callerArgumentCount = argc;
    context.bottomArgumentCount = count;

    RunScope scope(&context);
    g_pCurrentArguments = arguments;
    g_CurrentArgumentCount = count;
    g_CurrentArrayOwner = reinterpret_cast<uint64_t>(self);

    context.self = self;
    context.other = other;
    context.code = code;
    context.arguments = arguments;
    context.argumentCount = count;
    context.buffer = buffer;
    context.pc = code->m_entryOffset;
    context.name = name;
    context.lineTable = VM_CodeLineTable(code);
    context.source = code->m_pText != nullptr && code->m_pText[0] != '\0' ? code->m_pText : nullptr;
    context.frameRecord = frame;
    context.stackPointer = frame;
    context.previous = g_VM.current;
    if (context.previous != nullptr) context.previous->next = &context;
    g_VM.current = &context;

    VMContext_UseUnit(&context, buffer);
    if (context.pc < 0 || (context.pc < context.codeSize && context.instructionIndex[context.pc / 4] < 0) ||
        (context.pc & 3) != 0) {
        VM_Error(&context, "Entry offset %d of %s starts no instruction", context.pc, name);
        return;
    }
    context.nextIndex = context.pc < context.codeSize ? context.instructionIndex[context.pc / 4] : 0;
    VMBuffer_Reach(buffer, context.pc, 0);

    if (locals != nullptr) {
        context.locals = locals;
        context.localsBorrowed = 1;
    } else {
        context.locals = Locals_Create(std::max(g_VariableChunkCounts.localCount, buffer->m_localsCount));
        context.localsBorrowed = 0;
    }

    if (watch)
        VM_Run(&context, result, true);
    else if (g_VMDebugHooks.linkExists != nullptr && g_VMDebugHooks.linkExists())
        VM_Run(&context, result, false);
    else
        VM_RunFast(&context, result);
}

}  // namespace

void VM_InstallErrorHooks()
{
    g_ErrorContextHooks.vmLocation = ReportLocation;
    g_ErrorContextHooks.vmEndRun = VM_EndRun;
    VM_InstallRuntimeHooks();
}

void VM_RunCodeUnit(CCode* code, CInstance* self, CInstance* other, RValue* result)
{
    // An instance is an object first: its object part starts where it does.
    VM_ExecCode(code, reinterpret_cast<OVObjectBase*>(self), reinterpret_cast<OVObjectBase*>(other), result, nullptr,
                g_CurrentArgumentCount, g_pCurrentArguments);
}

VMBuffer* VM_CodeBuffer(const CCode* code) { return static_cast<VMBuffer*>(code->m_pBytecode); }
VMBuffer* VM_CodeLineTable(const CCode* code) { return static_cast<VMBuffer*>(code->m_pLineInfo); }

void VM_ExecCode(CCode* code, OVObjectBase* self, OVObjectBase* other, RValue* result, OVObjectBase* locals,
                 int32_t argc, RValue* args)
{
    Run(code, self, other, result, locals, argc, args, RunKind::Code);
}

void VM_ExecWatch(CCode* code, OVObjectBase* self, OVObjectBase* other, RValue* result, OVObjectBase* locals)
{
    Run(code, self, other, result, locals, 0, nullptr, RunKind::Watch);
}

void VM_CloseFrames(VMContext* context, bool handBack)
{
    if (context->stackBlock == nullptr) return;
    // Frames a script exception left on the stack go with their arguments
    // and locals; then the bottom frame's try records.
    while (context->callDepth > 0 && context->frameRecord != nullptr &&
           VM_LoadFrame(context->frameRecord).guard == VM_FRAME_GUARD)
        VM_PopFrame(context->stackPointer, context);
    if (context->frameRecord != nullptr && VM_LoadFrame(context->frameRecord).guard == VM_FRAME_GUARD) {
        VMFrameRecord bottom = VM_LoadFrame(context->frameRecord);
        VM_FreeTryRecords(bottom.tryRecord);
        bottom.tryRecord = nullptr;
        VM_StoreFrame(context->frameRecord, bottom);
    }
    // Arguments go back by reference: the caller's values receive what the
    // frame left in them; the padding beyond them is released. With an
    // exception pending (or passing through) the caller keeps its own values.
    // The bottom frame's arguments sit below the top 16 bytes of the block
    // however often it grew.
    auto* frame = reinterpret_cast<RValue*>(VM_StackTop(context) - 16 - 16 * context->bottomArgumentCount);
    RValue* caller = context->callerArguments;
    const bool copyBack = handBack && caller != nullptr && !JS_ExceptionPending();
    for (int32_t i = 0; i < context->bottomArgumentCount; ++i) {
        if (copyBack && i < context->callerArgumentCount) {
            RValue_Release(&caller[i]);
            std::memcpy(&caller[i], &frame[i], sizeof(RValue));
        } else {
            RValue_Release(&frame[i]);
        }
        RValue_InitUndefined(&frame[i]);
    }
    context->bottomArgumentCount = 0;
}
