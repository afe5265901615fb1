/*
 * Works out how many stack bytes each bytecode instruction reads, pops and pushes, and puts a
 * run-time measure in front of those whose reads are not proven to fit. VM_StackEffect is the one
 * source of these numbers, for the walk in VM_VerifyStack as well as for VM_CheckedHandler while
 * the code runs. Its pops are upper bounds and its pushes lower bounds, so the depth the walk
 * carries along each edge is a least depth. When the depths have settled, VM_VerifyStack swaps
 * handlers where needed and hands the same arrays to VM_VerifyTypes, which may replace them again.
 */
#include "runner/bytecode/vm_verify.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

#include "runner/bytecode/vm_context.h"
#include "runner/bytecode/vm_format.h"
#include "runner/bytecode/vm_stack_items.h"
#include "runner/core/error/error.h"

namespace {

// Larger than kDepthCap, to which arriving depths are clamped, so such an instruction fails the
// depth comparison and gets VM_CheckedHandler, which tests for this exact value.
constexpr int32_t kNeverFits = INT_MAX;
// Depths above this are not told apart (no stack block reaches it).
constexpr int32_t kDepthCap = 1 << 30;
// A loop whose head keeps losing depth is taken at depth 0 after this many visits.
constexpr int32_t kVisitsBeforeWidening = 8;

int32_t Width(uint32_t type) { return VM_StackWidth(type); }

// Index, instance code and holders a variable reference takes from the stack:
// the bytes known from the word, and whether holders may follow at run time.
struct VariableBytes {
    int32_t known = 0;
    bool dynamicHolders = false;
    // Meaningful only while codeKnown is set.
    int32_t code = 0;
    bool codeKnown = false;
};

// Counts what VM_DecodeVariable would take, without a stack to look at. An index with an immediate
// target of -9 gives 4 + 16 = 20 known bytes; an index with the code on the stack gives 8, and the
// holders stay open.
VariableBytes VariableReference(uint32_t word, const uint8_t* operand, bool push)
{
    VariableBytes bytes;
    if (operand == nullptr) {
        bytes.code = VM_Immediate(word);
        bytes.codeKnown = true;
    } else {
        uint32_t reference;
        std::memcpy(&reference, operand, 4);
        const bool noIndex = (reference & VM_VARREF_NO_INDEX) != 0;
        if (!noIndex || (push && (reference & VM_VARREF_LENIENT) != 0)) bytes.known += 4;
        if ((reference & VM_VARREF_IMMEDIATE_TARGET) != 0) {
            bytes.code = VM_Immediate(word) + ((reference & VM_VARREF_INSTANCE_ID) != 0 ? VM_INSTANCE_ID_BASE : 0);
            bytes.codeKnown = true;
        } else {
            bytes.known += 4;
            bytes.dynamicHolders = true;
        }
    }
    if (bytes.codeKnown) bytes.known += bytes.code == -9 ? 16 : bytes.code == -10 ? 32 : 0;
    return bytes;
}

VMStackEffect Reads(int32_t reads, int32_t pops, int32_t pushes)
{
    VMStackEffect effect;
    effect.reads = reads;
    effect.pops = pops;
    effect.pushes = pushes;
    return effect;
}

// With flows off and no branch the walk follows no edge from here, and the oversized read makes
// the run stop with the malformed-instruction error.
VMStackEffect Cannot()
{
    VMStackEffect effect;
    effect.reads = kNeverFits;
    effect.flows = false;
    return effect;
}

bool Plain(uint32_t type) { return type == VM_TYPE_DOUBLE || type == VM_TYPE_INT32 || type == VM_TYPE_INT64; }

// The typed arithmetic result's width where the pair decides it alone; 0
// where a report may leave nothing.
int32_t ArithmeticResult(uint32_t slot, uint32_t word)
{
    // Returning 0 is the cautious answer: it can only make the depth after the instruction too
    // low, which costs a run-time measure.
    if (VM_Mode(word) != 0 && slot != VM_SLOT_REM) return 0;
    const uint32_t t1 = VM_Type1(word);
    const uint32_t t2 = VM_Type2(word);
    // An operand of a type no item has makes the handler give up without a report.
    if (t1 > VM_TYPE_DEBUG_STRING || t2 > VM_TYPE_DEBUG_STRING) return 0;
    if (t1 == VM_TYPE_VARIABLE || t2 == VM_TYPE_VARIABLE) return slot == VM_SLOT_SHL || slot == VM_SLOT_SHR ? 0 : 16;
    if (!Plain(t1) || !Plain(t2) || slot == VM_SLOT_SHL || slot == VM_SLOT_SHR) return 0;
    // Two int32 operands leave 4 bytes; an int32 with a double leaves 8.
    return t1 == VM_TYPE_INT32 && t2 == VM_TYPE_INT32 ? 4 : 8;
}

VMStackEffect Extended(uint32_t word, int32_t operandBytes)
{
    switch (word & 0xffff) {
    // The index is looked at but stays on the stack, hence no pops.
    case VM_EXT_CHKINDEX: return Reads(4, 0, 0);
    case VM_EXT_PUSHAF:
    case VM_EXT_PUSHAC: return Reads(20, 20, 0);  // a reported failure may leave the value off
    // A 4-byte index and two whole values: 4 + 32.
    case VM_EXT_POPAF: return Reads(36, 36, 0);
    case VM_EXT_SETOWNER: return Reads(4, 4, 0);
    case VM_EXT_ISSTATICOK: return Reads(0, 0, 4);
    case VM_EXT_SETSTATIC:
    case VM_EXT_SAVEAREF:
    case VM_EXT_RESTOREAREF: return Reads(0, 0, 0);
    case VM_EXT_ISNULLISH: return Reads(16, 0, 4);
    case VM_EXT_PUSHREF: return operandBytes >= 4 ? Reads(0, 0, 16) : Cannot();
    case VM_EXT_BREAK: {
        // A planted breakpoint stands in for an instruction the walk cannot see.
        VMStackEffect effect;
        effect.unknownAfter = true;
        return effect;
    }
    default: return Cannot();
    }
}

}  // namespace

VMStackEffect VM_StackEffect(uint32_t word, const uint8_t* operand, int32_t operandBytes)
{
    const uint32_t slot = VM_Slot(word);
    const uint32_t t1 = VM_Type1(word);
    const uint32_t t2 = VM_Type2(word);
    // Stays null when the code's end cuts the operand off, so the cases that need one answer
    // Cannot() and do not read past the code.
    const uint8_t* reference = VM_HasOperand(word) && operandBytes >= 4 ? operand : nullptr;
    switch (slot) {
    case VM_SLOT_PUSH: {
        if (!VM_HasOperand(word) || t1 == VM_TYPE_VARIABLE) {
            if (VM_HasOperand(word) && reference == nullptr) return Cannot();
            const VariableBytes bytes = VariableReference(word, reference, true);
            // Reads hold only the certain part, while pops assume the largest holders. With index
            // and code both on the stack this is 8 read, 40 popped at most and 16 pushed.
            return Reads(bytes.known, bytes.known + (bytes.dynamicHolders ? 32 : 0), 16);
        }
        return Reads(0, 0, t1 == VM_TYPE_IMMEDIATE ? 4 : Width(t1));
    }
    case VM_SLOT_PUSH_LOCAL:
    case VM_SLOT_PUSH_GLOBAL:
    case VM_SLOT_PUSH_BUILTIN: return reference != nullptr ? Reads(0, 0, 16) : Cannot();
    case VM_SLOT_PUSH_IMMEDIATE: return Reads(0, 0, 4);
    case VM_SLOT_POP: {
        if (t1 == VM_TYPE_IMMEDIATE) {
            const int32_t s = Width(t2);
            const int32_t d = 4 * static_cast<int8_t>(word & 0xff);
            const int32_t move = 4 * static_cast<int8_t>((word >> 8) & 0xff);
            // The rotation touches the value and the d bytes beyond it without changing the depth:
            // a 16-byte type with a low byte of 1 reads 20. Only `move` shifts the pointer, and a
            // negative one adds bytes.
            const int32_t rotated = s > 0 && d > 0 ? s + d : 0;
            return Reads(std::max(rotated, std::max(move, 0)), std::max(move, 0), std::max(-move, 0));
        }
        if (t1 != VM_TYPE_INT32 && t1 != VM_TYPE_VARIABLE) return Reads(0, 0, 0);  // a fatal error
        if (VM_HasOperand(word) && reference == nullptr) return Cannot();
        const bool remove = t2 == VM_TYPE_DELETE;
        const int32_t value = remove || t2 == VM_TYPE_UNDEFINED ? 0 : Width(t2);
        const VariableBytes bytes = VariableReference(word, reference, false);
        const int32_t pops = value + bytes.known + (bytes.dynamicHolders ? 32 : 0);
        // A removal whose code is on the stack may push a flag too, but since that is not certain
        // it counts as 0 pushed.
        const bool pushesFlag = remove && bytes.codeKnown && (bytes.code == -13 || bytes.code == -7);
        return Reads(value + bytes.known, pops, pushesFlag ? 16 : 0);
    }
    case VM_SLOT_DUP: {
        const uint32_t immediate = word & 0xffff;
        if ((immediate & 0x8000) != 0) {
            const int32_t width = t1 == VM_TYPE_INT32 ? 4 : t1 == VM_TYPE_VARIABLE ? 16 : 0;
            // The swap form exchanges two groups in place: 0x8801 has 1 unit in the low 11 bits
            // and 1 in the next 4, so int32 units read 8 bytes and the depth stays.
            const int32_t units = static_cast<int32_t>((immediate & 0x7ff) + ((immediate >> 11) & 0xf));
            return Reads(units * width, 0, 0);
        }
        if (VM_TypeByte(word) > VM_TYPE_STRING) return Reads(0, 0, 0);
        // The immediate is the count less one: 1 with a 16-byte type copies 32 bytes.
        const int32_t bytes = static_cast<int32_t>((immediate & 0x7fff) + 1) * Width(t1);
        return Reads(bytes, 0, bytes);
    }
    case VM_SLOT_CONV: {
        const uint32_t mode = VM_Mode(word);
        const int32_t pushes = (mode & 1) != 0 ? 4 : (mode & 2) != 0 ? 16 : t2 <= VM_TYPE_STRING ? Width(t2) : 0;
        return Reads(Width(t1), Width(t1), pushes);
    }
    case VM_SLOT_NEG:
    case VM_SLOT_NOT:
        return Reads(Width(t1), Width(t1), VM_Mode(word) == 0 && Plain(t1) ? Width(t1) : 0);
    case VM_SLOT_SET: {
        const bool typed = t1 <= VM_TYPE_DEBUG_STRING && t2 <= VM_TYPE_DEBUG_STRING;
        return Reads(Width(t1) + Width(t2), Width(t1) + Width(t2), typed ? 4 : 0);
    }
    case VM_SLOT_BRANCH: {
        VMStackEffect effect;
        effect.flows = false;
        effect.branches = true;
        return effect;
    }
    case VM_SLOT_BRANCH_TRUE:
    case VM_SLOT_BRANCH_FALSE: {
        VMStackEffect effect = Reads(4, 4, 0);
        effect.branches = true;
        return effect;
    }
    case VM_SLOT_CALL: {
        // Each argument is a 16-byte value, and a callee taken from the stack adds two more: two
        // arguments read 32 bytes in the int32 form and 64 in the other.
        const int32_t n = VM_Immediate(word);
        if (n < 0) return Cannot();
        if (t1 == VM_TYPE_INT32) {
            if (reference == nullptr) return Cannot();
            return Reads(16 * n, 16 * n, 16);
        }
        return Reads(32 + 16 * n, 32 + 16 * n, 16);
    }
    // Without bit 23 only the 4-byte code is a certain read, but a -9 code takes a value as well,
    // so up to 20 bytes may go.
    case VM_SLOT_PUSH_ENV: {
        // A -9 target brings a whole value, which the handler measures itself.
        VMStackEffect effect = (word & (1u << 23)) != 0 ? Reads(16, 16, 24) : Reads(4, 20, 24);
        // The handler takes the offset bits as a branch whatever bit 29 says.
        effect.branches = true;
        return effect;
    }
    case VM_SLOT_POP_ENV: {
        // The record's length is known at run time only; the handler measures it.
        VMStackEffect effect = Reads(0, kDepthCap, 0);
        // Falling through pops kDepthCap, which brings the depth to 0 plus pushes. The branch edge
        // loses at most 8 bytes, so a loop body keeps most of its known depth.
        if (VM_TypeByte(word) != 0xF0) {
            effect.branches = true;
            effect.branchPops = 8;
        }
        return effect;
    }
    case VM_SLOT_RET: {
        VMStackEffect effect = Reads(t1 == VM_TYPE_IMMEDIATE ? 0 : Width(t1), 0, 0);
        effect.flows = false;
        return effect;
    }
    case VM_SLOT_EXIT: {
        VMStackEffect effect;
        effect.flows = false;
        return effect;
    }
    case VM_SLOT_POPZ: return Reads(Width(t1), Width(t1), 0);
    case VM_SLOT_BREAK:
        if (VM_OpcodeByte(word) == VM_OP_EXTENDED) return Extended(word, VM_HasOperand(word) ? operandBytes : 0);
        return Reads(Width(t1), Width(t1), 0);
    default: {
        // The binary arithmetic and bitwise handlers.
        const int32_t operands = Width(t1) + Width(t2);
        return Reads(operands, operands, ArithmeticResult(slot, word));
    }
    }
}

// Runs a worklist until no instruction's least depth falls any more. `handlers` must come in
// filled, because only entries that fail a check are overwritten.
void VM_VerifyStack(const uint8_t* code, int32_t size, const int32_t* index, int32_t count,
                    const VMEntry* entries, int32_t entryCount, VMHandler* handlers, int32_t* depth,
                    std::vector<VMLeftover>* leftovers, bool* endHoldsValue, VMWalkMemory* memory)
{
    std::vector<int32_t> offsets(static_cast<size_t>(count));
    for (int32_t at = 0; at < size; at += 4)
        if (index[at / 4] >= 0) offsets[static_cast<size_t>(index[at / 4])] = at;
    std::fill(depth, depth + count, VM_UNREACHED_DEPTH);
    std::vector<int32_t> visits(static_cast<size_t>(count), 0);
    std::vector<int32_t> work;

    const auto reach = [&](int32_t offset, int32_t arriving) {
        // Targets outside the code, off a 4-byte boundary or inside an instruction are dropped;
        // running to the code's end adds no depth either.
        if (offset < 0 || offset >= size || (offset & 3) != 0) return;
        const int32_t i = index[offset / 4];
        if (i < 0) return;
        arriving = std::clamp(arriving, 0, kDepthCap);
        // Only a smaller depth is news: after 24, an arriving 8 is taken and its successors are
        // walked again, while 24 after 8 changes nothing.
        if (depth[i] != VM_UNREACHED_DEPTH && depth[i] <= arriving) return;
        // The ninth accepted arrival sets 0, which nothing can undercut, so a loop that loses a
        // little each round still ends.
        depth[i] = ++visits[static_cast<size_t>(i)] > kVisitsBeforeWidening ? 0 : arriving;
        work.push_back(i);
    };
    for (int32_t e = 0; e < entryCount; ++e) reach(entries[e].offset, entries[e].depth);

    while (!work.empty()) {
        const int32_t i = work.back();
        work.pop_back();
        const int32_t at = offsets[static_cast<size_t>(i)];
        uint32_t word;
        std::memcpy(&word, code + at, 4);
        // Bytes of operand really present: an 8-byte instruction with 4 bytes left gets 0.
        const int32_t operandBytes = std::min(VM_InstructionSize(word), size - at) - 4;
        const VMStackEffect effect = VM_StackEffect(word, code + at + 4, operandBytes);
        const int32_t in = depth[i];
        const auto after = [&](int32_t pops) {
            // The floor at 0 comes before the pushes: 24 bytes in, 40 popped at most and 16 pushed
            // leave 16, the result that is there in any case.
            return effect.unknownAfter ? 0 : std::max(0, in - pops) + effect.pushes;
        };
        if (effect.flows && at + VM_InstructionSize(word) <= size) reach(at + VM_InstructionSize(word), after(effect.pops));
        if (effect.branches)
            reach(VM_BranchTarget(word, at), after(effect.branchPops >= 0 ? effect.branchPops : effect.pops));
    }
    // Handlers are picked only now, since any depth could still fall while work was left.
    for (int32_t i = 0; i < count; ++i) {
        const int32_t at = offsets[static_cast<size_t>(i)];
        uint32_t word;
        std::memcpy(&word, code + at, 4);
        const int32_t operandBytes = std::min(VM_InstructionSize(word), size - at) - 4;
        const VMStackEffect effect = VM_StackEffect(word, code + at + 4, operandBytes);
        if (depth[i] == VM_UNREACHED_DEPTH || effect.reads > depth[i]) handlers[i] = VM_CheckedHandler;
    }
    // Must come last: its choice replaces VM_CheckedHandler where items are in doubt, and the
    // handlers it picks measure the stack themselves.
    VM_VerifyTypes(code, size, index, count, offsets.data(), entries, entryCount, handlers, leftovers, endHoldsValue,
                   memory);
}

bool VM_StackHolds(VMContext* context, const uint8_t* sp, int64_t bytes)
{
    // The stack grows down towards lower addresses, so what the frame holds lies between sp and
    // its record.
    const int64_t held = context->frameRecord - sp;
    if (bytes >= 0 && held >= bytes) return true;
    VM_Error(context, "Bytecode of %s at %d needs %lld bytes of a stack that holds %lld",
             context->name != nullptr ? context->name : "<unknown>", context->instructionPc,
             static_cast<long long>(bytes), static_cast<long long>(held));
    return false;
}

// Works the effect out again from the running word, as the walk's numbers are not kept per
// instruction. On failure sp goes back unchanged and the instruction's own handler has not run.
VM_HANDLER(VM_CheckedHandler)
{
    const int32_t operandBytes = std::min(VM_InstructionSize(word), context->codeSize - context->instructionPc) - 4;
    const VMStackEffect effect = VM_StackEffect(word, operand, operandBytes);
    if (effect.reads == kNeverFits) {
        VM_Error(context, "Bytecode of %s at %d cannot run: instruction %08x is malformed",
                 context->name != nullptr ? context->name : "<unknown>", context->instructionPc, word);
        return sp;
    }
    if (!VM_StackHolds(context, sp, effect.reads)) return sp;
    // Dispatches through the global table by slot; the unit's own entry for this instruction may
    // be this very handler.
    return g_VMHandlers[VM_Slot(word)](word, sp, operand, context);
}
