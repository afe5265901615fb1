// Entries the compiled game calls directly instead of through the built-in
// table. The colour entries (GR_ColourGetRed, _Green, _Blue, GR_MakeColourRGB)
// are in draw_colour.h; GR_Draw_SetColour, GR_Draw_SetAlpha and
// GR_Draw_Rectangle are the draw state's and the shapes' own.
#pragma once

#include <cstdint>

void GR_Text_SetFontFast(int32_t font);
void GR_Text_SetHalignFast(int32_t alignment);
void GR_Text_SetValignFast(int32_t alignment);
