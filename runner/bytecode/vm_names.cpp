/*
 * Turns the numeric fields of an instruction word into the short text of its mnemonic and type
 * suffix. An opcode byte is looked up first, and the extended opcode passes its sub-opcode on to a
 * second lookup. Results are string literals, so the caller has nothing to free, and unlisted
 * codes still give printable text instead of null.
 */
#include "runner/bytecode/vm_format.h"

namespace {

// Just the low 16 bits select the name, so 0x10005 reads the same as 0x0005. Unlisted codes fall
// back to "break".
const char* ExtendedName(uint32_t subOpcode)
{
    switch (subOpcode & 0xffff) {
    case VM_EXT_CHKINDEX: return "chkindex";
    case VM_EXT_PUSHAF: return "pushaf";
    case VM_EXT_POPAF: return "popaf";
    case VM_EXT_PUSHAC: return "pushac";
    case VM_EXT_SETOWNER: return "setowner";
    case VM_EXT_ISSTATICOK: return "isstaticok";
    case VM_EXT_SETSTATIC: return "setstatic";
    case VM_EXT_SAVEAREF: return "savearef";
    case VM_EXT_RESTOREAREF: return "restorearef";
    case VM_EXT_ISNULLISH: return "isnullish";
    case VM_EXT_PUSHREF: return "pushref";
    default: return "break";
    }
}

}  // namespace

const char* VM_Mnemonic(uint32_t opcodeByte, uint32_t subOpcode)
{
    switch (opcodeByte & 0xff) {
    case VM_OP_PUSH: return "push";
    case VM_OP_PUSHV: return "pushv";
    case VM_OP_PUSH_LOCAL: return "push.l";
    case VM_OP_PUSH_GLOBAL: return "push.g";
    case VM_OP_PUSH_BUILTIN: return "push.b";
    case VM_OP_PUSH_IMMEDIATE: return "push.i";
    case VM_OP_POP: return "pop";
    case VM_OP_POPV: return "popv";
    case VM_OP_DUP: return "dup";
    case VM_OP_CONV: return "conv";
    case VM_OP_MUL: return "mul";
    case VM_OP_DIV: return "div";
    case VM_OP_REM: return "rem";
    case VM_OP_MOD: return "mod";
    case VM_OP_ADD: return "add";
    case VM_OP_SUB: return "sub";
    case VM_OP_AND: return "and";
    case VM_OP_OR: return "or";
    case VM_OP_XOR: return "xor";
    case VM_OP_NEG: return "neg";
    case VM_OP_NOT: return "not";
    case VM_OP_SHL: return "shl";
    case VM_OP_SHR: return "shr";
    case VM_OP_SET: return "set";
    case VM_OP_BRANCH: return "b";
    case VM_OP_BRANCH_TRUE: return "bt";
    case VM_OP_BRANCH_FALSE: return "bf";
    // Both call forms print as "call", so the mnemonic alone can't tell them apart.
    case VM_OP_CALL:
    case VM_OP_CALLV: return "call";
    case VM_OP_PUSH_ENV: return "pushenv";
    case VM_OP_POP_ENV: return "popenv";
    case VM_OP_RET: return "ret";
    case VM_OP_EXIT: return "exit";
    case VM_OP_POPZ: return "popz";
    case VM_OP_EXTENDED: return ExtendedName(subOpcode);
    default: return "unknown";
    }
}

const char* VM_TypeSuffix(uint32_t type)
{
    // The mask keeps the index within the 16 entries: type 0x12 becomes 2 and gives ".i". Types 10
    // to 14 give an empty suffix.
    constexpr const char* suffixes[16] = {".d", ".f", ".i", ".l", ".b", ".v", ".s", ".ds",
                                          ".~", ".u", "",   "",   "",   "",   "",   ".e"};
    return suffixes[type & 0xf];
}
