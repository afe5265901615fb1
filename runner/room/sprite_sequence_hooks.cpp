// The sprites' own sequences as sprite elements reach them: through the hooks
// the sequences fill; while unset, no sprite has a sequence.
#include "runner/room/sprite_frames.h"

// The members' null defaults are constant initialisation, in place before any dynamic initialiser
// runs, so a hook filled during start-up is not wiped later.
SpriteSequenceHooks g_SpriteSequenceHooks;

// The null test short-circuits, so with the hook unset `out` is left untouched and the answer is
// false.
bool SpriteSequence_Get(const CSprite* sprite, SpriteFrameSequence* out)
{
    return g_SpriteSequenceHooks.get != nullptr && g_SpriteSequenceHooks.get(sprite, out);
}

// With the hook unset, head and direction stay as the caller set them, with no wrapping.
void SpriteSequence_WrapHead(const CSprite* sprite, float* head, float* direction)
{
    if (g_SpriteSequenceHooks.wrapHead != nullptr) g_SpriteSequenceHooks.wrapHead(sprite, head, direction);
}

void SpriteSequence_QueueMessages(const CSprite* sprite, CLayerSpriteElement* element, float from, float to)
{
    if (g_SpriteSequenceHooks.queueMessages != nullptr) g_SpriteSequenceHooks.queueMessages(sprite, element, from, to);
}

// Callers must check the result before reading speed or type, which an unset hook never writes.
bool SpriteSequence_GetSpeed(const CSprite* sprite, float* speed, int32_t* type)
{
    return g_SpriteSequenceHooks.getSpeed != nullptr && g_SpriteSequenceHooks.getSpeed(sprite, speed, type);
}

void SpriteSequence_SetSpeed(const CSprite* sprite, float speed, int32_t type)
{
    if (g_SpriteSequenceHooks.setSpeed != nullptr) g_SpriteSequenceHooks.setSpeed(sprite, speed, type);
}

bool SpriteSequence_Describe(const CSprite* sprite, SpriteSequenceInfo* out)
{
    return g_SpriteSequenceHooks.describe != nullptr && g_SpriteSequenceHooks.describe(sprite, out);
}
