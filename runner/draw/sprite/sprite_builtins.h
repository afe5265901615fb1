// The sprite built-ins: queries and settings, loading, copying, deleting and
// saving sprites, nine-slice settings, texture residency, texture
// coordinates and the information struct.
#pragma once

#include <cstdint>

class CInstance;
class CSprite;
struct RValue;

using SpriteBuiltin = void(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
SpriteBuiltin F_SpriteExists, F_SpriteGetName, F_SpriteGetNumber, F_SpriteGetWidth, F_SpriteGetHeight,
    F_SpriteGetXOffset, F_SpriteGetYOffset, F_SpriteGetBBoxMode, F_SpriteGetBBoxLeft, F_SpriteGetBBoxRight,
    F_SpriteGetBBoxTop, F_SpriteGetBBoxBottom, F_SpriteCollisionMask, F_SpriteSetCacheSize, F_SpriteSetCacheSizeExt,
    F_SpriteGetTPE, F_SpriteSetOffset, F_SpriteSetBBoxMode, F_SpriteSetBBox, F_SpriteSetAlphaFromSprite, F_SpriteAdd,
    F_SpriteAddExt, F_SpriteCreateFromSurface, F_SpriteAddFromSurface, F_SpriteReplace, F_SpriteSaveStrip,
    F_SpriteDelete, F_SpriteDuplicate, F_SpriteAssign, F_SpriteMerge, F_SpriteSave, F_SpritePrefetch,
    F_SpritePrefetchMulti, F_SpriteFlush, F_SpriteFlushMulti, F_SpriteSetSpeed, F_SpriteGetSpeedType, F_SpriteGetSpeed,
    F_SpriteGetNineSlice, F_SpriteSetNineSlice, F_SpriteNineSliceCreate, F_SpriteGetUVs, F_SpriteGetInfo,
    F_SpriteGetTexture;

// The sprite an argument names; an id out of range or an empty slot reports
// the reference error (naming the running built-in) and gives null.
CSprite* SpriteBuiltins_Argument(const RValue* args, int32_t index);
// The same, also giving the id read (for the handlers' own lines about it).
CSprite* SpriteBuiltins_Argument(const RValue* args, int32_t index, int32_t* id);
// Sets the result to a sprite reference of the id.
void SpriteBuiltins_SetRef(RValue& result, int32_t id);
