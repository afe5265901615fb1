// The names of the locals of every code unit of a bytecode game, for the
// debugger: read from the code-locals table at `offset` inside the function
// chunk, {u32 count, then per unit {u32 local count L, u32 name offset, L x
// {u32 local index, u32 name offset}}}. False (after GameData_Fail) when the
// table or a name lies outside the file. Loading sets the name tables' hook
// that frees them with the rest of the names.
#pragma once

#include <cstdint>

struct ChunkView;

struct CodeLocals {
    char* codeName;
    char** names;  // in the order the table lists them
    int32_t count;
};
bool Variable_LoadCodeLocals(const ChunkView& chunk, uint32_t offset);
int32_t Variable_CodeLocalsCount();
const CodeLocals* Variable_GetCodeLocals(int32_t unit);
void Variable_FreeCodeLocals();
