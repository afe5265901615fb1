// The registry's tables, one a group, each in index order. A row with no
// handler is open: its area is not built yet, it takes no index, and a call
// of it reports that it is not built.
#pragma once

#include <span>

#include "runner/script/builtin_table.h"

std::span<const BuiltinRow> BuiltinGroup_Camera();
std::span<const BuiltinRow> BuiltinGroup_Game();
std::span<const BuiltinRow> BuiltinGroup_Math();
std::span<const BuiltinRow> BuiltinGroup_Graphic();
std::span<const BuiltinRow> BuiltinGroup_File();
std::span<const BuiltinRow> BuiltinGroup_Resource();
std::span<const BuiltinRow> BuiltinGroup_Interaction();
// The window caption, which titles every dialog, becomes a copy of the
// header's made-with text until the window or game code sets another.
void BuiltinGroup_InteractionRegistered();
std::span<const BuiltinRow> BuiltinGroup_Particle();
std::span<const BuiltinRow> BuiltinGroup_Misc();
std::span<const BuiltinRow> BuiltinGroup_Time();
std::span<const BuiltinRow> BuiltinGroup_DS();
std::span<const BuiltinRow> BuiltinGroup_Sound();
std::span<const BuiltinRow> BuiltinGroup_Physics();
std::span<const BuiltinRow> BuiltinGroup_Gamepad();
std::span<const BuiltinRow> BuiltinGroup_Buffers();
std::span<const BuiltinRow> BuiltinGroup_Networking();
std::span<const BuiltinRow> BuiltinGroup_Shaders();
std::span<const BuiltinRow> BuiltinGroup_Orva();
std::span<const BuiltinRow> BuiltinGroup_WinStubs();
std::span<const BuiltinRow> BuiltinGroup_Wallpaper();
std::span<const BuiltinRow> BuiltinGroup_Multiplayer();
