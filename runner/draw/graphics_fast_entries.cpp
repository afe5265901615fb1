/*
 * Forwards each call unchanged to the text state or the surface layer; the surface entry adds
 * target slot 0, and no argument is checked.
 */
#include "runner/draw/graphics_fast_entries.h"

#include "runner/draw/text/text_state.h"
#include "runner/gfx/surface/surfaces.h"

void GR_Text_SetFontFast(int32_t font) { GR_Text_SetFont(font); }
void GR_Text_SetHalignFast(int32_t alignment) { GR_Text_SetHalign(alignment); }
void GR_Text_SetValignFast(int32_t alignment) { GR_Text_SetValign(alignment); }
void GR_Surface_SetTargetSingle(int32_t surface) { GR_Surface_SetTarget(0, surface); }
