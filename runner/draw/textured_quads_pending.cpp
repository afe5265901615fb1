// Stands in for the cameras until they are built: the view being drawn is
// the 2-D view area and no camera is active.
#include "runner/draw/textured_quad_services.h"
#include "runner/gfx/gr_view.h"

void TexturedQuad_ViewExtents(float* left, float* top, float* right, float* bottom)
{
    *left = g_View.x;
    *top = g_View.y;
    *right = g_View.x + g_View.width;
    *bottom = g_View.y + g_View.height;
}

bool TexturedQuad_PerspectiveCamera() { return false; }
