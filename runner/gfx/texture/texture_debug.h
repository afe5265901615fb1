// The texture debug level and the lines of a texture put on or dropped
// from the device. The level is texture_debug_messages' argument: above 0
// the lines of textures in a group print, above 1 all of them.
#pragma once

#include <cstdint>

struct Texture;

void TextureDebug_SetLevel(int32_t level);
bool TextureDebug_MessagesOn();
void TextureDebug_LogFlushed(const Texture* texture);
void TextureDebug_LogUnpacked(const Texture* texture);
