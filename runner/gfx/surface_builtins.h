// The surface, screen and texture built-ins.
#pragma once

#include <cstdint>
#include <span>

#include "runner/core/routines.h"

struct RValue;

struct SurfaceBuiltinRow {
    const char* name;
    BuiltinRoutine routine;
    int32_t argumentCount;
};
std::span<const SurfaceBuiltinRow> SurfaceBuiltins_ManagementRows();
std::span<const SurfaceBuiltinRow> SurfaceBuiltins_DrawRows();
std::span<const SurfaceBuiltinRow> SurfaceBuiltins_ReadRows();
std::span<const SurfaceBuiltinRow> SurfaceBuiltins_TextureRows();
// The routine of a surface, screen or texture built-in; null for another name.
BuiltinRoutine SurfaceBuiltins_Find(const char* name);
// Registers them all (the graphics group's list takes them row by row).
void SurfaceBuiltins_Register();

// surface_resize of the application surface: room drawing remakes it at
// this size before it next draws into it.
extern bool g_ApplicationSurfaceResizePending;
extern int32_t g_ApplicationSurfaceNewWidth;
extern int32_t g_ApplicationSurfaceNewHeight;

// Shared by the surface built-ins: a surface argument (a surface reference
// or a number), and the check that reports a missing surface.
int32_t SurfaceBuiltin_Surface(const RValue* args, int32_t index);
bool SurfaceBuiltin_Exists(int32_t surface);
