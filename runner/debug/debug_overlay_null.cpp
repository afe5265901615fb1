// Replaced by the later work on overlay windows: until then it draws nothing, keeps
// its flags word where the command line, options.ini and the texture-group
// built-ins put it, and never holds the keyboard or the mouse.
#include "runner/debug/debug_overlay.h"

namespace {

uint32_t s_overlayFlags = 0;

}  // namespace

void DebugOverlay_Init() {}
uint32_t DebugOverlay_GetFlags() { return s_overlayFlags; }
void DebugOverlay_SetFlags(uint32_t flags) { s_overlayFlags = flags; }
bool DebugOverlay_WantsKeyboard() { return false; }
bool DebugOverlay_WantsMouse() { return false; }
