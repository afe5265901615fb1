// Saved games: the whole running state (the global record, the globals, the
// cameras, the live rooms with their instances, the virtual keys) written
// into a buffer, and a saved state queued to replace the running one at the
// start of the next frame.
#pragma once

#include <cstdint>

class IBuffer;

// The container's format word, first in the global record and in the keys' block.
constexpr int32_t GAME_STATE_VERSION = 852;

// Writes the state at the buffer's position. False, with nothing kept in a
// file, when a room refuses to be saved (a room with a physics world).
bool GameState_WriteState(IBuffer* buffer);
// The state into a new save-area file of the name (through a temporary file
// and a rename); false when the state or the file could not be written.
bool GameState_SaveFile(const char* name);
// The state at the position of the game's buffer of the index; false when
// the index has no buffer or the state could not be written.
bool GameState_SaveBuffer(int32_t index);

// Queues the saved game of the name (save area first, then beside the game).
void GameState_LoadFile(const char* name);
// Queues the game's buffer of the index; the buffer is looked up again when
// the load is applied, so deleting it in between loads nothing.
bool GameState_LoadBuffer(int32_t index);
// At the start of a frame: applies the queued load, if any. The whole saved
// state is checked (version words, counts, room table) before anything of
// the running game changes; false when nothing was applied.
bool GameState_ApplyPendingLoad();
// The file name the main loop's load code (ROOM_CODE_LOAD) loads.
void GameState_SetPendingFileName(const char* name);
// Loads the saved game named by the pending load file.
void GameState_LoadPending();
// Drops whatever is queued; for a game that ends or restarts.
void GameState_Reset();

struct RValue;
class CInstance;

// Built-in handlers; the registry's tables in runner/bindings name them.
void F_GameSave(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_GameSaveBuffer(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_GameLoad(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_GameLoadBuffer(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
