// Stands in for the change of sprite until sprites exist: the index is kept
// and the bounding box marked out of date; frame counts and skeleton sprites
// wait for the sprite table.
#include "runner/instance/instance.h"
#include "runner/instance/instance_services.h"

void Instance_SetSpriteIndex(CInstance* instance, int32_t spriteIndex)
{
    if (instance->i_spriteindex == spriteIndex) return;
    instance->i_lastImageNumber = -1.0f;
    instance->i_spriteindex = spriteIndex;
    instance->i_framesWrapped = 0.0f;
    instance->m_Instflags |= INSTANCE_BBOX_DIRTY;
    CollisionTree_MarkDirty(instance);
}
