// The registration lists of the built-in groups that span several areas:
// each list names its rows in table order. A row whose handler is not built
// yet has no routine: it is left out of the table until its area lands (a
// call of it meanwhile reports by name that it is not built yet), so these
// lists are the one place that shows which rows are still open.
#pragma once

#include <cstdint>
#include <span>

#include "runner/core/routines.h"

struct FunctionListRow {
    const char* name;
    BuiltinRoutine routine = nullptr;  // null: open
    int32_t argumentCount = 0;         // -1: any number
};

// Registers the rows that have a routine, in order, and notes the open ones.
void FunctionList_Register(std::span<const FunctionListRow> rows);

// "Resource..": the asset built-ins (sprites, texture groups, fonts, scripts,
// paths, time lines, objects, rooms, assets, sequences, animation curves,
// effects, tags).
void Resource_RegisterBuiltins();
// "Graphic..": display and window, draw state and colours, shapes, sprite
// and font textures, text, surfaces, skeletons and the debug overlay.
void Function_Graphics_Init();
std::span<const FunctionListRow> Function_Graphics_Rows();
// A graphics row's routine: its own, else the window layer's; null while open.
BuiltinRoutine Function_Graphics_Routine(const FunctionListRow& row);
// "Orva..": platform services and the platform rows that answer -1 or 0 on
// this platform, then the object runtime's internal built-ins.
void Orva_Functions_Init();
// "Game..": collision queries, motion, place and position tests, instances,
// activation, rooms and the game.
void Function_Game_Register();
