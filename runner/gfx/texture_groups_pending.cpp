// Stands in for the texture debug lines until the texture built-ins exist:
// they are off.
#include "runner/gfx/texture_services.h"

bool TextureDebug_MessagesOn() { return false; }
void TextureDebug_LogFlushed(const Texture* /*texture*/) {}
void TextureDebug_LogUnpacked(const Texture* /*texture*/) {}
