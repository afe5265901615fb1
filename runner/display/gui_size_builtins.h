// The GUI-size built-ins: the space the Draw GUI events draw in, fixed to a
// size of the game's or "maximised" to the window with a scale and offset.
// Room drawing holds the settings and builds the GUI matrix from them.
#pragma once

#include "runner/core/routines.h"

void F_DisplaySetGuiSize(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_DisplayGetGuiWidth(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_DisplayGetGuiHeight(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
// display_set_gui_maximise and display_set_gui_maximize: 0 to 4 arguments.
void F_DisplaySetGuiMaximise(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
