// The debug overlay, as input and drawing see it: whether it holds the
// keyboard or the mouse. It lands in a later wave; until then
// debug_overlay_null.cpp says it never does.
#pragma once

bool DebugOverlay_WantsKeyboard();
bool DebugOverlay_WantsMouse();
