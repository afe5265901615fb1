// Asset names to references and back, over every asset table.
//
// Asset kinds number the tables as game code sees them: 0 objects, 1
// sprites, 2 sounds, 3 rooms, 4 backgrounds and tile sets, 5 paths, 6
// scripts, 7 fonts, 8 timelines, 9 backgrounds and tile sets again (the
// number a lookup by name gives them), 10 shaders, 11 sequences, 12
// animation curves, 13 particle systems. An asset reference holds the index
// with the type code 0x1000000 + kind.
#pragma once

#include <cstdint>
#include <vector>

struct RValue;

constexpr int32_t ASSET_KIND_COUNT = 14;
constexpr uint32_t ASSET_REF_MARKER = 0x1000000u;

// The asset's name, null for a kind outside 0..13 or no such asset.
const char* Asset_GetName(int32_t index, int32_t kind);
// The first asset of that name, searching objects, sprites, sounds,
// backgrounds (as kind 9), paths, fonts, timelines, scripts, rooms, shaders,
// sequences, animation curves, then particle systems; -1 when none has it.
int32_t Asset_FindByName(const char* name, int32_t* kind);
// The live assets of a kind in index order; none for a kind outside 0..13.
void Asset_ListIndexes(int32_t kind, std::vector<int32_t>* indexes);
// Writes into initialised storage the reference to the named asset and
// answers true; the real -1 and false when no asset has the name.
bool Asset_GetRefByName(const char* name, RValue* value);
// The index an asset reference of that kind carries. A script's is its
// function id (100000 + its slot), the number calls take, so that calling the
// reference runs the script and not the built-in with the slot's number; the
// script lookups take either form.
int32_t Asset_RefIndex(int32_t kind, int32_t index);
// The slot an asset reference's index names: a script's function id less
// 100000, any other index unchanged.
int32_t Asset_SlotOfRef(int32_t kind, int32_t index);
