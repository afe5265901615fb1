// Global variables: cells of the global object keyed by variable id, the
// flags of the globals declared by saved games, and the globals' part of a
// saved game.
#pragma once

#include <cstdint>

class IBuffer;
struct RValue;

// False while there is no global object or it was made with size 0. A
// missing cell is created (unset); forWrite turns a cell that is no array
// into a new empty array. An unset global named like a built-in function
// reads as a method value calling that function.
bool Variable_GetGlobal(int32_t id, int32_t index, RValue* out, bool forWrite, bool grow);
// A new global gets the member attributes 7; an existing one keeps its own.
void Variable_SetGlobal(int32_t id, int32_t index, RValue* value);

// 10000 cleared declared flags.
void Variable_Global_Init();
// False outside the declared flags.
bool Variable_IsGlobalDeclared(int32_t id);
void Variable_FreeDeclaredFlags();

// Saved games cannot hold globals yet: both report so and answer false.
bool Variable_SaveGlobals(IBuffer* buffer);
bool Variable_LoadGlobals(IBuffer* buffer);
