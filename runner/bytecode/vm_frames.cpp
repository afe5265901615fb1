// Frame records: the bottom one of a run, the guard check, popping a frame
// back into its caller, ret and exit inside a call, and locals objects.
#include "runner/bytecode/vm_frames.h"

#include "runner/bytecode/vm_exec.h"
#include "runner/bytecode/vm_handlers.h"
#include "runner/bytecode/vm_stack_items.h"
#include "runner/bytecode/vm_value_forms.h"
#include "runner/core/error/error.h"
#include "runner/core/gc/gc.h"
#include "runner/core/object/object_base.h"
#include "runner/core/object/object_runtime_bytecode.h"
#include "runner/core/profile_marks.h"
#include "runner/script/code.h"
#include "runner/script/script.h"

// The empty initialisation leaves callerBuffer null, and that null is how PopFrame recognises the
// bottom of a run: it then restores no caller and returns the address just past the record.
void VM_WriteBottomFrame(uint8_t* at, int32_t argumentCount)
{
    VMFrameRecord record{};
    record.guard = VM_FRAME_GUARD;
    record.callerArgumentCount = argumentCount;
    // Frame links are distances below the stack top, so a negative one can't be a real link; both
    // PopFrame and VMFrames_InTryBlock turn it into a null pointer.
    record.callerFrame = -1;
    VM_StoreFrame(at, record);
}

// Accepts a null context: the message then uses the placeholder name and there is no run to end.
// The result is false in every case.
bool VM_ReportBrokenFrame(VMContext* context)
{
    VM_Error(context, "Bytecode stack of %s is corrupted: a frame record has lost its guard",
             context != nullptr && context->name != nullptr ? context->name : "<unknown>");
    if (context != nullptr) VM_EndRun(context);
    return false;
}

OVObjectBase* Locals_Create(int32_t slotCount)
{
    OVObjectBase* locals = OVObjectBase_Alloc(slotCount > 0 ? slotCount : 0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    locals->m_pClassName = "Locals";
    locals->m_pPoolPrevious = nullptr;
    return locals;
}

// Clearing localsBorrowed makes the current frame the owner, so PopFrame frees the object; with
// the flag still set it would be skipped there. Without a buffer the object gets no slots.
OVObjectBase* VM_MakeOwedLocals(VMContext* context)
{
    context->locals = Locals_Create(context->buffer != nullptr ? context->buffer->m_localsCount : 0);
    context->localsBorrowed = 0;
    return context->locals;
}

void Locals_Free(OVObjectBase* locals)
{
    if (locals == nullptr) return;
    // The collector has to drop the object while it still exists, so this comes before the free.
    GC_ForgetObject(locals);
    OVObjectBase_Free(locals, false);
}

void VM_FreeTryRecords(TryRecord* record)
{
    while (record != nullptr) {
        // The link is read before the delete, since the record holding it is gone afterwards.
        TryRecord* previous = record->previous;
        delete record;
        record = previous;
    }
}

namespace {

// The pop itself, in VM_PopFrame and in the return, which is its most
// frequent user and pays no call for it.
[[gnu::always_inline]] inline uint8_t* PopFrame(uint8_t* sp, VMContext* context)
{
    uint8_t* at = context->frameRecord;
    // On a lost guard nothing has been restored and sp comes back unchanged, so callers tell the
    // failure by context->failed, not by the result.
    if (!VM_CheckFrame(at, context)) return sp;
    // Only the fields this pop restores are read; the debugger's listing
    // reads the rest where they lie.
    if (VM_FRAME_FIELD(at, profiled) != 0) g_ProfileMarkHooks.pop();
    --context->callDepth;
    VMBuffer* const buffer = VM_FRAME_FIELD(at, callerBuffer);
    if (buffer == nullptr) return at + VM_FRAME_RECORD_BYTES;

    // A constructor's self gets back the prototype it had before the call.
    if (VM_FRAME_FIELD(at, calleeConstructor) != 0 && context->self != nullptr)
        context->self->m_pPrototype = VM_FRAME_FIELD(at, savedPrototype);
    // Borrowed locals belong to another holder and must outlive this frame.
    if (context->localsBorrowed == 0) Locals_Free(context->locals);
    if (TryRecord* tries = VM_FRAME_FIELD(at, tryRecord); tries != nullptr) VM_FreeTryRecords(tries);

    // The frame's arguments go; the caller's come back.
    RValue* const arguments = context->arguments;
    const int32_t argumentCount = context->argumentCount;
    // This has to run before context->arguments and argumentCount are overwritten with the
    // caller's below, or the wrong values would be released.
    for (int32_t i = 0; i < argumentCount; ++i) RValue_Release(&arguments[i]);
    // The caller's stack resumes above the record, the 16-byte arguments and the padding: three
    // arguments and a pad of 8 give 56 bytes past the record.
    uint8_t* above =
        at + VM_FRAME_RECORD_BYTES + 16 * static_cast<int64_t>(argumentCount) + VM_FRAME_FIELD(at, alignPad);

    uint8_t* const top = VM_StackTop(context);
    OVObjectBase* const self = VM_FRAME_FIELD(at, callerSelf);
    context->self = self;
    context->other = VM_FRAME_FIELD(at, callerOther);
    context->code = VM_FRAME_FIELD(at, callerCode);
    context->buffer = buffer;
    context->lineTable = VM_FRAME_FIELD(at, callerLineTable);
    context->source = VM_FRAME_FIELD(at, callerSource);
    context->name = VM_FRAME_FIELD(at, callerName);
    const int32_t callerFrame = VM_FRAME_FIELD(at, callerFrame);
    context->frameRecord = callerFrame < 0 ? nullptr : top - callerFrame;
    context->locals = VM_FRAME_FIELD(at, callerLocals);
    context->localsBorrowed = VM_FRAME_FIELD(at, callerLocalsBorrowed);
    RValue* const callerArguments = reinterpret_cast<RValue*>(top - VM_FRAME_FIELD(at, callerArguments));
    const int32_t callerArgumentCount = VM_FRAME_FIELD(at, callerArgumentCount);
    context->arguments = callerArguments;
    context->argumentCount = callerArgumentCount;
    // The globals repeat the context's arguments and must change with them; otherwise they would
    // still point at the values released above.
    g_pCurrentArguments = callerArguments;
    g_CurrentArgumentCount = callerArgumentCount;
    g_CurrentArrayOwner = reinterpret_cast<uint64_t>(self);

    // The caller's unit: its tables are there unless something released them.
    const int32_t codeSize = VMContext_UseUnit(context, buffer);
    const int32_t pc = VM_FRAME_FIELD(at, callerPc);
    const int32_t* const index = buffer->m_pIndex;
    context->pc = pc;
    // The index has one entry per 4-byte word, so pc 20 reads entry 5. A pc outside the code, or a
    // missing index, gives 0. The index is read after VMContext_UseUnit, which may have to rebuild
    // it.
    context->nextIndex = pc >= 0 && pc < codeSize && index != nullptr ? index[pc / 4] : 0;
    return above;
}

}  // namespace

uint8_t* VM_PopFrame(uint8_t* sp, VMContext* context) { return PopFrame(sp, context); }

// The result is taken off the stack before the pop and pushed at the address the pop returns, so
// it lands where the caller's stack resumes. An exit, or a ret of a type with no value to read,
// hands back undefined.
VM_HANDLER(VM_ReturnFromCall)
{
    (void)operand;
    RValue value;
    RValue_InitUndefined(&value);
    const uint32_t type = VM_Type1(word);
    if (type == VM_TYPE_VARIABLE && VM_Slot(word) == VM_SLOT_RET)
        value = VM_ValueAt(sp);  // a whole value: its references move with it
    else if (VM_Slot(word) == VM_SLOT_RET && type != VM_TYPE_IMMEDIATE && type <= VM_TYPE_STRING)
        VM_ReadOperand(&value, type, sp);
    uint8_t* above = PopFrame(sp, context);
    if (context->failed) {
        RValue_Release(&value);
        return sp;
    }
    return VM_PushValue(above, &value);
}

// Searches from the innermost frame outwards, through each context's call chain and then the
// previous context. A broken guard ends the whole search with false.
bool VMFrames_InTryBlock()
{
    for (VMContext* context = g_VM.current; context != nullptr; context = context->previous) {
        if (context->stackBlock == nullptr) continue;
        uint8_t* at = context->frameRecord;
        // Depth 0 still visits the bottom record, so a callDepth of 2 checks at most three
        // records, even if the links were to form a loop.
        for (int32_t depth = context->callDepth; depth >= 0 && at != nullptr; --depth) {
            if (!VM_CheckFrame(at, context)) return false;
            const VMFrameRecord record = VM_LoadFrame(at);
            // The first frame holding a try record decides the answer: with both offsets at -1 the
            // result is false, and frames further out are not consulted.
            if (record.tryRecord != nullptr)
                return record.tryRecord->catchOffset != -1 || record.tryRecord->finallyOffset != -1;
            at = record.callerFrame < 0 ? nullptr : VM_StackTop(context) - record.callerFrame;
        }
    }
    return false;
}
