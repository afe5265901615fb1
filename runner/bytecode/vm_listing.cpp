/*
 * Prints bytecode as text, one console line per instruction. The unit listing steps through the
 * buffer by the size each instruction reports, and each line is put together in a fixed buffer:
 * address and offset, raw bytes, mnemonic with type suffixes, then the operand. Instructions are
 * decoded from their words alone, without running anything, so operands show as constants, names
 * or branch targets.
 */
#include "runner/bytecode/vm_listing.h"

#include <algorithm>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "runner/bytecode/vm_buffer.h"
#include "runner/bytecode/vm_context.h"
#include "runner/bytecode/vm_format.h"
#include "runner/core/console.h"
#include "runner/core/variable_names.h"
#include "runner/script/builtin_table.h"

namespace {

// A word with an 8-byte operand takes 12 bytes, so 24 hex digits and a space.
constexpr int32_t kBytesWidth = 25;
constexpr int32_t kMnemonicWidth = 10;

// One line in the making.
struct Line {
    char text[512];
    size_t length = 0;

    // Text that doesn't fit is cut off. vsnprintf returns the length it wanted, so length is
    // clamped to stay on the terminator: at 500, adding 20 characters ends at 511, not 520.
    void Add(const char* format, ...) __attribute__((format(printf, 2, 3)))
    {
        if (length >= sizeof text - 1) return;
        va_list arguments;
        va_start(arguments, format);
        const int written = vsnprintf(text + length, sizeof text - length, format, arguments);
        va_end(arguments);
        if (written > 0) length = std::min(length + static_cast<size_t>(written), sizeof text - 1);
    }
    // Only ever adds spaces: a line already at or past the column keeps its length.
    void PadTo(size_t column)
    {
        while (length < column && length < sizeof text - 1) text[length++] = ' ';
        text[length] = '\0';
    }
};

template <typename T>
T Read(const uint8_t* at)
{
    // Copied because an 8-byte operand follows a 4-byte word and may not be aligned for its type.
    T value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

void AddOperand(Line* line, uint32_t word, const uint8_t* operand)
{
    switch (VM_Type1(word)) {
    case VM_TYPE_DOUBLE: line->Add("%f", Read<double>(operand)); break;
    case VM_TYPE_FLOAT: line->Add("%f", static_cast<double>(Read<float>(operand))); break;
    case VM_TYPE_INT32: {
        const int32_t value = Read<int32_t>(operand);
        const char* name = nullptr;
        // Only a call's integer is an index of a built-in; elsewhere the same value is printed as
        // a number, as is a call's index that yields no name.
        if (VM_Slot(word) == VM_SLOT_CALL && value >= 0 && value < VM_INSTANCE_ID_BASE) {
            BuiltinRoutine routine = nullptr;
            int32_t count = 0;
            Builtin_GetInfo(value, &name, &routine, &count);
        }
        if (name != nullptr)
            line->Add("%s", name);
        else
            line->Add("%d", value);
        break;
    }
    case VM_TYPE_INT64: line->Add("%" PRId64, Read<int64_t>(operand)); break;
    case VM_TYPE_BOOL: line->Add("%s", Read<int32_t>(operand) != 0 ? "true" : "false"); break;
    case VM_TYPE_VARIABLE: {
        const uint32_t reference = Read<uint32_t>(operand);
        if ((reference & VM_VARREF_IMMEDIATE_TARGET) != 0)
            line->Add("$%s$", Variable_NameById(nullptr, static_cast<int32_t>(reference & VM_VARREF_ID_MASK)));
        else
            line->Add("$unknown$");
        break;
    }
    case VM_TYPE_STRING:
    case VM_TYPE_DEBUG_STRING: {
        const char* text = nullptr;
        VM_StringConstant(VM_Type1(word), Read<uint32_t>(operand), &text);
        line->Add("\"%s\"", text != nullptr ? text : "");
        break;
    }
    case VM_TYPE_IMMEDIATE: line->Add("%d", VM_Immediate(word)); break;
    default: break;
    }
}

}  // namespace

// Reads the whole instruction without knowing where the code ends, so the caller must make sure
// that it fits.
int32_t VM_DisassembleInstruction(const char* /*name*/, const uint8_t* bytecode, int32_t offset, tagIConsole* console)
{
    const uint8_t* at = bytecode + offset;
    const uint32_t word = Read<uint32_t>(at);
    const int32_t size = VM_InstructionSize(word);
    Line line;
    // The address is cut to its low 32 bits to fit eight digits.
    line.Add("[%08x] %08x : ", static_cast<uint32_t>(reinterpret_cast<uintptr_t>(at)), static_cast<uint32_t>(offset));
    const size_t bytesStart = line.length;
    for (int32_t i = 0; i < size; ++i) line.Add("%02x", at[i]);
    line.PadTo(bytesStart + kBytesWidth);

    const uint32_t opcode = VM_OpcodeByte(word);
    line.Add("%s", VM_Mnemonic(opcode, word & 0xffff));
    int32_t suffixes = 0;
    // The opcode's high bits tell how many types the word names: 0x80 without 0x20 gives one
    // suffix, neither bit gives two, and 0x20 gives none.
    if ((opcode & 0x80) != 0 && (opcode & 0x20) == 0) {
        line.Add("%s", VM_TypeSuffix(VM_Type1(word)));
        suffixes = 1;
    } else if ((opcode & 0xa0) == 0) {
        line.Add("%s%s", VM_TypeSuffix(VM_Type1(word)), VM_TypeSuffix(VM_Type2(word)));
        suffixes = 2;
    }
    // Each suffix counts as two characters, so a four-letter mnemonic with one suffix counts 6 and
    // gets 4 spaces. The test below also keeps the unsigned subtraction from wrapping.
    const size_t counted = std::strlen(VM_Mnemonic(opcode, word & 0xffff)) + static_cast<size_t>(2 * suffixes);
    if (counted < kMnemonicWidth) line.PadTo(line.length + kMnemonicWidth - counted);

    if (opcode == VM_OP_PUSH_IMMEDIATE)
        line.Add("%d", VM_Immediate(word));
    else if (VM_HasOperand(word))
        AddOperand(&line, word, at + 4);
    else if ((word & VM_FLAG_BRANCH) != 0)
        line.Add("0x%08x", static_cast<uint32_t>(VM_BranchTarget(word, offset)));
    // The line goes in as an argument, since a string constant in it may hold percent signs.
    console->Output("%s\n", line.text);
    return offset + size;
}

void VM_DisassembleUnit(const char* name, const VMBuffer* buffer, tagIConsole* console)
{
    // Rounded down to whole words, so that reading a word at any offset below size stays inside
    // the buffer.
    const int32_t size = buffer->m_size & ~3;
    for (int32_t offset = 0; offset < size;) {
        // An instruction cut short by the end stops the listing: with size 12, one of 12 bytes at
        // offset 4 would end at 16.
        if (offset + VM_InstructionSize(Read<uint32_t>(buffer->m_pCode + offset)) > size) break;
        offset = VM_DisassembleInstruction(name, buffer->m_pCode, offset, console);
    }
}
