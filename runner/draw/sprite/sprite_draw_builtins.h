// The sprite draw built-ins and the fast entries compiled code calls directly.
#pragma once

#include <cstdint>

class CInstance;
struct RValue;

using SpriteDrawBuiltin = void(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
SpriteDrawBuiltin F_DrawSprite, F_DrawSpriteExt, F_DrawSpriteGeneral, F_DrawSpritePart, F_DrawSpritePartExt,
    F_DrawSpritePos, F_DrawSpriteStretched, F_DrawSpriteStretchedExt, F_DrawSpriteTiled, F_DrawSpriteTiledExt;

// A negative frame is the instance's image_index, truncated (self must be given then).
void GR_Draw_Sprite(CInstance* self, int32_t spriteIndex, float frame, float x, float y);
// The colour's low 24 bits are used.
void GR_Draw_SpriteExt(CInstance* self, int32_t spriteIndex, float frame, float x, float y, float xscale, float yscale,
                       float angle, int32_t colour, float alpha);

// An instance's default drawing when its object has no Draw event: its
// sprite at its place, scale, angle, blend and alpha.
void Instance_DrawSprite(CInstance* instance);
// draw_self: the same from inside the instance's own Draw event, with the
// frames its animation wrapped past since last counted added to its frame
// (and spent), the instance recorded as the one being drawn meanwhile.
void Instance_DrawSelf(CInstance* instance);
