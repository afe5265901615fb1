// The debug overlay: windows drawn over the game (frame times, audio,
// texture groups) that the command line, options.ini and texturegroup_set_mode
// open, and which may hold the keyboard or the mouse while open. The overlay
// itself is later work (W2.11); debug_overlay_null.cpp draws nothing, only
// keeps the flags word, and never holds the keyboard or the mouse.
#pragma once

#include <cstdint>

#include "runner/core/routines.h"

// The flags word: open, FPS window, log window, audio window, texture-group window.
constexpr uint32_t OVERLAY_FLAG_OPEN = 0x40000000u;
constexpr uint32_t OVERLAY_FLAG_FPS = 0x2u;
constexpr uint32_t OVERLAY_FLAG_LOG = 0x4u;
constexpr uint32_t OVERLAY_FLAG_AUDIO = 0x10u;
constexpr uint32_t OVERLAY_FLAG_TEXTURE_GROUPS = 0x80u;

void DebugOverlay_Init();
// The graphics frame's start and the overlay's drawing, which comes before
// the batch flush and the present: the "Total" timing bar runs between them
// (debug_overlay_timing.cpp), so a blocking present is outside it.
void DebugOverlay_StartFrame();
void DebugOverlay_Draw();
// The last frame's "Total" bar in microseconds, once: -1 when no frame
// was measured since the last call.
int64_t DebugOverlay_TakeTotalBarUS();
// Tests stand a clock of their own in for the timing bars'; null restores it.
void DebugOverlay_SetTimerClock(int64_t (*clock)());
uint32_t DebugOverlay_GetFlags();
void DebugOverlay_SetFlags(uint32_t flags);
bool DebugOverlay_WantsKeyboard();
bool DebugOverlay_WantsMouse();

// What show_debug_overlay sets besides the flags word (debug_overlay_switches.cpp):
// the collapsed-window mask (the flags word's window bits; a set bit shows
// that window collapsed to its title bar), the scale (0.5 to 4) and the
// opacity (0 to 1).
uint32_t DebugOverlay_GetCollapsed();
float DebugOverlay_GetScale();
float DebugOverlay_GetOpacity();
// Back to closed, nothing collapsed, scale 1 and opaque.
void DebugOverlay_ResetSwitches();

// Built-in handlers; the registry's tables in runner/bindings name them.
void F_ShowDebugOverlay(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_IsDebugOverlayOpen(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_ShowDebugLog(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
