#pragma once

// Puts the bytecode machine's state back to a fresh process's.
void Bytecode_Reset();
