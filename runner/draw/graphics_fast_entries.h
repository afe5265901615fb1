// Entries the compiled game calls directly instead of through the built-in
// table. The colour entries (GR_ColourGetRed, _Green, _Blue, GR_MakeColourRGB)
// are in draw_colour.h; GR_Draw_SetColour, GR_Draw_SetAlpha and
// GR_Draw_Rectangle are the draw state's and the shapes' own;
// GR_Window_SetCaptionFast is the window's (runner/window/window_display_builtins.h).
#pragma once

#include <cstdint>

void GR_Text_SetFontFast(int32_t font);
void GR_Text_SetHalignFast(int32_t alignment);
void GR_Text_SetValignFast(int32_t alignment);
// Directs drawing into the surface on target slot 0, as surface_set_target
// does; a refusal is reported by the surface layer.
void GR_Surface_SetTargetSingle(int32_t surface);
