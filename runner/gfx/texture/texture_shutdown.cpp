// The texture layer's part of shutting a game down: every load request, page
// and surface goes, so a game started again in the same process begins with
// none. The requests go first: they point at the pages.
#include "runner/gfx/texture/texture.h"
#include "runner/gfx/texture/texture_load_manager.h"
#include "runner/gfx/texture/texture_pages.h"

void Texture_FreeAll()
{
    TextureLoadManager_Shutdown();
    GR_Texture_FreeAll();
}
