/*
 * Runs the resets of nine-slice data, sprite loading and skeleton load errors.
 */
#include "runner/assets/assets_reset.h"

#include "runner/assets/nineslice_data.h"
#include "runner/assets/skeleton_sprite.h"
#include "runner/assets/sprite_runtime.h"

void Assets_Reset()
{
    NineSliceData_Reset();
    SpriteLoad_Reset();
    Skeleton_ResetLoadErrors();
}
