// What the textured-quad routines use of code built elsewhere: the draw
// state, the draw depth, and from the rooms the view being drawn and the
// active camera (runner/room/room_view_queries.cpp).
#pragma once

#include <cstdint>

#include "runner/draw/draw_state.h"

// Quads carry their corner number in the low bits of red and blue.
bool TexturedQuad_CornerIdsOn();
// The z every vertex takes.
float TexturedQuad_Depth();
// The view being drawn: left, top, right, bottom.
void TexturedQuad_ViewExtents(float* left, float* top, float* right, float* bottom);
// An active camera with a perspective projection.
bool TexturedQuad_PerspectiveCamera();
