// Replaced when the texture and texture-group built-ins land
// (texture_debug_messages sets the level): until then the lines are off.
#include "runner/gfx/texture_services.h"

bool TextureDebug_MessagesOn() { return false; }
void TextureDebug_LogFlushed(const Texture* /*texture*/) {}
void TextureDebug_LogUnpacked(const Texture* /*texture*/) {}
