// The mapping database: every mapping the runner knows, newest first, kept
// for the run. It is built on first use: SDL's own rows first, then the
// rows of "gamecontrollerdb.txt" (save area, else the bundle), then the
// SDL_GAMECONTROLLERCONFIG environment variable, so later rows win.
#pragma once

#include <cstdint>

struct GamepadMapping;

const GamepadMapping* GamepadDatabase_Newest();
// Every line of the text (CR and LF end lines; '#' starts a comment) into
// the database; the number added.
int32_t Gamepad_ParseMappingText(const char* text, int32_t length);
// A file of mapping text from the save area, else the bundle; 0 when missing.
int32_t Gamepad_LoadMappingFile(const char* name);
// One mapping string into the database; false (reported) when it does not parse.
bool Gamepad_AddMappingString(const char* text);
// The newest mapping for the running platform whose GUID is the 16 bytes.
// SDL writes a check of the pad's name into bytes 2-3 and its version into
// 12-13; rows mostly leave them 0, so an exact match is tried first, then
// one without the name check, then one without the version as well.
const GamepadMapping* Gamepad_FindMapping(const uint8_t guid[16]);
// The 16 bytes as 32 lower-case hexadecimal digits.
void Gamepad_GUIDText(const uint8_t guid[16], char text[33]);
// Drops every mapping (devices let go of theirs first); the next use builds
// the database again.
void GamepadDatabase_Reset();
