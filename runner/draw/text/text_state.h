// The text state that drawing reads: the current font (-1: the built-in
// default) and the horizontal (0 left, 1 centre, 2 right) and vertical
// (0 top, 1 middle, 2 bottom) alignments.
#pragma once

#include <cstdint>

// An index that holds no font makes the current font -1.
void GR_Text_SetFont(int32_t font);
int32_t GR_Text_GetFont();
// 0, 1 or 2; anything else stores 0.
void GR_Text_SetHalign(int32_t alignment);
int32_t GR_Text_GetHalign();
void GR_Text_SetValign(int32_t alignment);
int32_t GR_Text_GetValign();
// Game end: font -1, both alignments 0, and the draw colour and alpha reset.
void GR_Text_ResetState();
// Shut-down: the text state, the draw colour and the alpha as at game end.
void Draw_ResetState();
