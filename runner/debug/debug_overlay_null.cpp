// Replaced by a later wave's debug overlay: until then there is none, so it
// never holds the keyboard or the mouse.
#include "runner/debug/debug_overlay.h"

bool DebugOverlay_WantsKeyboard() { return false; }
bool DebugOverlay_WantsMouse() { return false; }
