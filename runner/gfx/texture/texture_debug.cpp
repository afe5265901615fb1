// The texture debug level that texture_debug_messages sets, and the lines
// printed when a texture goes onto the device or is dropped from it.
#include "runner/gfx/texture/texture_debug.h"

#include "runner/core/console.h"
#include "runner/gfx/texture/texture.h"
#include "runner/gfx/texture/texture_groups.h"

namespace texture_debug {

int32_t s_level = 0;

// Textures outside every group (surfaces, run-time images) come and go all
// the time, so their lines wait for a level above 1.
void Log(const Texture* texture, bool flushed)
{
    if (texture == nullptr || texture->page == -1) return;
    const int32_t id = texture->page;
    const auto width = static_cast<int32_t>(texture->width);
    const auto height = static_cast<int32_t>(texture->height);
    if (const TextureGroup* group = TextureGroup_FindByTexture(id)) {
        if (flushed)
            g_OutputConsole->Output("Texture flushed - Group: \"%s\", Texture ID: %d, Width: %d, Height %d\n",
                                    group->name, id, width, height);
        else
            g_OutputConsole->Output("Texture unpacked - Group: \"%s\", Texture ID: %d, Width: %d, Height %d\n",
                                    group->name, id, width, height);
    } else if (s_level > 1) {
        if (flushed)
            g_OutputConsole->Output("Texture flushed - Group: None, Texture ID: %d, Width: %d, Height %d\n", id, width,
                                    height);
        else
            g_OutputConsole->Output("Texture unpacked - Group: None, Texture ID: %d, Width: %d, Height %d\n", id, width,
                                    height);
    }
}

}  // namespace texture_debug

void TextureDebug_SetLevel(int32_t level) { texture_debug::s_level = level; }
bool TextureDebug_MessagesOn() { return texture_debug::s_level > 0; }
void TextureDebug_LogFlushed(const Texture* texture) { texture_debug::Log(texture, true); }
void TextureDebug_LogUnpacked(const Texture* texture) { texture_debug::Log(texture, false); }
