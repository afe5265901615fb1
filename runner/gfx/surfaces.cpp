// The surface map: surface ids to their records.
#include "runner/gfx/surfaces.h"

bool g_SurfaceDepthBuffers = true;

void GR_Surface_ForgetAll() {}
