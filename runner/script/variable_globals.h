// Global variables: cells of the global object keyed by variable id, the
// flags of the globals declared by saved games, and the globals' part of a
// saved game.
#pragma once

#include <cstdint>

class ValueStream;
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

// The globals' part of a saved game: the global count, each global's value
// (by id from the first named id), the declared-flag count and the flags.
// Loading refuses a count other than the game's, and a flag count the rest
// cannot hold, before changing anything: "Save game format has changed" is
// raised as a runtime error.
bool Variable_SaveGlobals(ValueStream* buffer);
bool Variable_LoadGlobals(ValueStream* buffer);
// Reads past the part, checking its counts as loading would; false (with
// the same report) where loading would refuse.
bool Variable_SkipGlobals(ValueStream* buffer);
