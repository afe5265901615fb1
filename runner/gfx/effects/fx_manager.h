// The effects manager: the effect descriptions by name, read from the game
// data's effect chunk or made up on first use, and the effects made from
// them.
#pragma once

#include <cstdint>

class OVObjectBase;
struct ChunkView;
struct FX_Info;

// The effect chunk: a word the reader skips, a count, then one file offset a
// description, each a pair of text offsets (the effect's name and its JSON
// description). False, reported, for offsets outside the file.
bool FEDS_Load(const ChunkView& chunk);

// The description of that name: a stored one; else one parsed from the text
// of a global variable named name + "_info"; else a default one, a script
// effect of that name when the name begins with "effect_" or "_effect_" and
// otherwise a filter using the shader name + "_shader". Never null.
FX_Info* FX_FindInfo(const char* name);
// The stored description, null when none is stored under the name.
const FX_Info* FX_LookupInfo(const char* name);

// The other under which script effects' constructors run: a hidden instance
// the rooms make at game start (runner/room/room_effects.cpp). The manager
// keeps it alive for the collector until another replaces it or null drops
// it. Without one, constructors run under the global object.
void FX_SetScriptContext(OVObjectBase* context);
OVObjectBase* FX_GetScriptContext();

// Forgets every description and the script context; effect ids count from 1 again.
void FX_Reset();
