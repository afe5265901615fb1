// The bytecode's words: the instruction word and its fields, the type codes
// and their widths, the variable reference word, the opcode slots and the
// extended sub-opcodes.
#pragma once

#include <cstdint>

// Type codes of the instruction word's type nibbles.
enum VMType : uint32_t {
    VM_TYPE_DOUBLE = 0,
    VM_TYPE_FLOAT = 1,
    VM_TYPE_INT32 = 2,
    VM_TYPE_INT64 = 3,
    VM_TYPE_BOOL = 4,
    VM_TYPE_VARIABLE = 5,
    VM_TYPE_STRING = 6,
    VM_TYPE_DEBUG_STRING = 7,
    VM_TYPE_DELETE = 8,
    VM_TYPE_UNDEFINED = 9,
    VM_TYPE_IMMEDIATE = 15,
};

// The handler slots: the low five bits of the opcode byte.
enum VMSlot : uint32_t {
    VM_SLOT_PUSH = 0,
    VM_SLOT_PUSH_LOCAL = 1,
    VM_SLOT_PUSH_GLOBAL = 2,
    VM_SLOT_PUSH_BUILTIN = 3,
    VM_SLOT_PUSH_IMMEDIATE = 4,
    VM_SLOT_POP = 5,
    VM_SLOT_DUP = 6,
    VM_SLOT_CONV = 7,
    VM_SLOT_MUL = 8,
    VM_SLOT_DIV = 9,
    VM_SLOT_REM = 10,
    VM_SLOT_MOD = 11,
    VM_SLOT_ADD = 12,
    VM_SLOT_SUB = 13,
    VM_SLOT_AND = 14,
    VM_SLOT_OR = 15,
    VM_SLOT_XOR = 16,
    VM_SLOT_NEG = 17,
    VM_SLOT_NOT = 18,
    VM_SLOT_SHL = 19,
    VM_SLOT_SHR = 20,
    VM_SLOT_SET = 21,
    VM_SLOT_BRANCH = 22,
    VM_SLOT_BRANCH_TRUE = 23,
    VM_SLOT_BRANCH_FALSE = 24,
    VM_SLOT_CALL = 25,
    VM_SLOT_PUSH_ENV = 26,
    VM_SLOT_POP_ENV = 27,
    VM_SLOT_RET = 28,
    VM_SLOT_EXIT = 29,
    VM_SLOT_POPZ = 30,
    VM_SLOT_BREAK = 31,
    VM_SLOT_COUNT = 32,
};

// The opcode bytes the program names.
enum VMOpcode : uint32_t {
    VM_OP_PUSH = 0xC0,
    VM_OP_PUSHV = 0x80,
    VM_OP_PUSH_LOCAL = 0xC1,
    VM_OP_PUSH_GLOBAL = 0xC2,
    VM_OP_PUSH_BUILTIN = 0xC3,
    VM_OP_PUSH_IMMEDIATE = 0x84,
    VM_OP_POP = 0x45,
    VM_OP_POPV = 0x05,
    VM_OP_DUP = 0x86,
    VM_OP_CONV = 0x07,
    VM_OP_MUL = 0x08,
    VM_OP_DIV = 0x09,
    VM_OP_REM = 0x0A,
    VM_OP_MOD = 0x0B,
    VM_OP_ADD = 0x0C,
    VM_OP_SUB = 0x0D,
    VM_OP_AND = 0x0E,
    VM_OP_OR = 0x0F,
    VM_OP_XOR = 0x10,
    VM_OP_NEG = 0x11,
    VM_OP_NOT = 0x12,
    VM_OP_SHL = 0x13,
    VM_OP_SHR = 0x14,
    VM_OP_SET = 0x15,
    VM_OP_BRANCH = 0xB6,
    VM_OP_BRANCH_TRUE = 0xB7,
    VM_OP_BRANCH_FALSE = 0xB8,
    VM_OP_CALL = 0xD9,
    VM_OP_CALLV = 0x99,
    VM_OP_PUSH_ENV = 0xBA,
    VM_OP_POP_ENV = 0xBB,
    VM_OP_RET = 0x9C,
    VM_OP_EXIT = 0x9D,
    VM_OP_POPZ = 0x9E,
    VM_OP_EXTENDED = 0xFF,
};

// Sub-opcodes of the extended instructions (opcode byte 0xFF).
enum VMExtended : uint32_t {
    VM_EXT_BREAK = 0x0000,
    VM_EXT_PUSHREF = 0xFFF5,
    VM_EXT_ISNULLISH = 0xFFF6,
    VM_EXT_RESTOREAREF = 0xFFF7,
    VM_EXT_SAVEAREF = 0xFFF8,
    VM_EXT_SETSTATIC = 0xFFF9,
    VM_EXT_ISSTATICOK = 0xFFFA,
    VM_EXT_SETOWNER = 0xFFFB,
    VM_EXT_PUSHAC = 0xFFFC,
    VM_EXT_POPAF = 0xFFFD,
    VM_EXT_PUSHAF = 0xFFFE,
    VM_EXT_CHKINDEX = 0xFFFF,
};

// The word a breakpoint plants, and the one single stepping runs in place of
// the next instruction.
constexpr uint32_t VM_BREAKPOINT_WORD = 0xFFFF0000u;
constexpr uint32_t VM_STEP_WORD = 0xFF0F0000u;

// --- the instruction word ----------------------------------------------------------

constexpr uint32_t VM_FLAG_BRANCH = 1u << 29;
constexpr uint32_t VM_FLAG_OPERAND = 1u << 30;
constexpr uint32_t VM_FLAG_SINGLE_TYPE = 1u << 31;

inline uint32_t VM_OpcodeByte(uint32_t word) { return word >> 24; }
inline uint32_t VM_Slot(uint32_t word) { return (word >> 24) & 0x1f; }
inline uint32_t VM_Type1(uint32_t word) { return (word >> 16) & 0xf; }
inline uint32_t VM_Type2(uint32_t word) { return (word >> 20) & 0xf; }
inline uint32_t VM_TypeByte(uint32_t word) { return (word >> 16) & 0xff; }
inline uint32_t VM_Mode(uint32_t word) { return (word >> 8) & 0xf; }
inline int32_t VM_Immediate(uint32_t word) { return static_cast<int16_t>(word & 0xffff); }
inline bool VM_HasOperand(uint32_t word) { return (word & VM_FLAG_OPERAND) != 0; }

// The signed 23-bit word count of a branch form.
inline int32_t VM_BranchOffset(uint32_t word) { return static_cast<int32_t>(word << 9) >> 9; }
// The byte offset a branch at `at` leads to.
inline int32_t VM_BranchTarget(uint32_t word, int32_t at) { return at + 4 * VM_BranchOffset(word); }

// The bytes of the operand a type brings after the word.
inline int32_t VM_OperandSize(uint32_t type)
{
    static constexpr int32_t sizes[16] = {8, 4, 4, 8, 4, 4, 4, 4, 0, 0, 0, 0, 0, 0, 0, 0};
    return sizes[type & 0xf];
}

// The bytes an instruction takes in the code: its word and, when bit 30 is
// set, the operand of its first type.
inline int32_t VM_InstructionSize(uint32_t word)
{
    return 4 + (VM_HasOperand(word) ? VM_OperandSize(VM_Type1(word)) : 0);
}

// --- the variable reference word ---------------------------------------------------

constexpr uint32_t VM_VARREF_ID_MASK = 0x07ffffffu;
constexpr uint32_t VM_VARREF_LENIENT = 1u << 28;
constexpr uint32_t VM_VARREF_IMMEDIATE_TARGET = 1u << 29;
constexpr uint32_t VM_VARREF_INSTANCE_ID = 1u << 30;
constexpr uint32_t VM_VARREF_NO_INDEX = 1u << 31;
constexpr int32_t VM_INSTANCE_ID_BASE = 100000;

// The variable id a reference operand names.
inline int32_t VM_VariableId(const uint8_t* operand)
{
    uint32_t reference;
    __builtin_memcpy(&reference, operand, 4);
    return static_cast<int32_t>(reference & VM_VARREF_ID_MASK);
}

// --- names -------------------------------------------------------------------------

// The mnemonic of an opcode byte ("unknown" for the unlisted ones); the
// sub-opcode names the extended instructions.
const char* VM_Mnemonic(uint32_t opcodeByte, uint32_t subOpcode);
// The listing's suffix of a type code (empty for the unused ones).
const char* VM_TypeSuffix(uint32_t type);
