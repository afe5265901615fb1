// The code listing: one text line per instruction, with the instruction's
// address and offset, its bytes, mnemonic, type suffixes and operand.
#pragma once

#include <cstdint>

class VMBuffer;
class tagIConsole;

// Lists every instruction of the buffer.
void VM_DisassembleUnit(const char* name, const VMBuffer* buffer, tagIConsole* console);
// Lists the instruction at the offset; returns the offset of the next one.
int32_t VM_DisassembleInstruction(const char* name, const uint8_t* bytecode, int32_t offset, tagIConsole* console);
