// The bytecode assembler: reads the code listing back into words, and the
// same instructions written by hand without the listing's address and byte
// columns.
//
// One instruction a line; '#' starts a comment. A listing line
//   [0804a0c0] 00000008 : 0000000000000040000000c0   push.d    2.000000
// is taken from its byte column. A hand-written line is
//   mnemonic[.t1[.t2]] [operand] [mode=N] [imm=N]
// with the listing's mnemonics and type suffixes (".d" ".f" ".i" ".l" ".b"
// ".v" ".s" ".ds" ".~" ".u" ".e"); the operand is a number, true or false, a
// "quoted" text (added to the unit's string table), a $variable id$, a
// branch's target offset (0x...), or push.i's and .e's immediate. Where a
// listing's mnemonic and suffix read as a longer mnemonic ("push.i" for a
// push of an int32, "push.b" for one of a boolean) the longer one is meant;
// listing lines are read from their bytes and never meet this.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct AssembledUnit {
    std::vector<uint32_t> words;
    std::vector<std::string> strings;  // the texts push.s names, by index
};

// False with the line and its reason in *error when a line cannot be read.
bool VM_Assemble(const std::string& text, AssembledUnit* unit, std::string* error);
