// The texture layer's part of shutting a game down: every page and surface
// goes, so a game started again in the same process begins with none.
#include "runner/gfx/texture/texture.h"
#include "runner/gfx/texture/texture_pages.h"

void Texture_FreeAll() { GR_Texture_FreeAll(); }
