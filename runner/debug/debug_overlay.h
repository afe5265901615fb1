// The debug overlay: windows drawn over the game (frame times, audio,
// texture groups) that the command line, options.ini and texturegroup_set_mode
// open, and which may hold the keyboard or the mouse while open. The overlay
// itself is later work (W2.11); debug_overlay_null.cpp draws nothing, only
// keeps the flags word, and never holds the keyboard or the mouse.
#pragma once

#include <cstdint>

// The flags word: open, FPS window, audio window, texture-group window.
constexpr uint32_t OVERLAY_FLAG_OPEN = 0x40000000u;
constexpr uint32_t OVERLAY_FLAG_FPS = 0x2u;
constexpr uint32_t OVERLAY_FLAG_AUDIO = 0x10u;
constexpr uint32_t OVERLAY_FLAG_TEXTURE_GROUPS = 0x80u;

void DebugOverlay_Init();
void DebugOverlay_StartFrame();
void DebugOverlay_Draw();
uint32_t DebugOverlay_GetFlags();
void DebugOverlay_SetFlags(uint32_t flags);
bool DebugOverlay_WantsKeyboard();
bool DebugOverlay_WantsMouse();
