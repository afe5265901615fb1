// Puts the drawing state back as a fresh process has it.
#pragma once

// The draw colour, alpha, font and alignment, the draw switches and
// culling. Fonts, sprites and backgrounds are left to their own frees.
void Draw_Reset();
