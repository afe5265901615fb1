// Stands in for the texture load manager and texture groups until they are
// built: every page of the game data is in the default group, which has no
// status to update, and texture debug lines are off.
#include "runner/gfx/texture_services.h"

void GR_Texture_UpdateGroupStatus(int32_t /*textureId*/) {}
bool TextureDebug_MessagesOn() { return false; }
void TextureDebug_LogFlushed(const Texture* /*texture*/) {}
void TextureDebug_LogUnpacked(const Texture* /*texture*/) {}
