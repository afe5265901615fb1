// What the parts of sprite_get_info share: new plain structs and arrays
// filled by index.
#pragma once

#include <cstdint>

class CSkeletonSprite;
class OVObjectBase;
struct RValue;

// The value becomes a new, empty plain struct.
void SpriteInfo_NewStruct(RValue* value);
// The value becomes an array of `count` undefined items; for none, the real 0
// (an array that receives no element stays the real 0 it started as) unless
// an empty array is asked for.
void SpriteInfo_NewArray(RValue* value, int32_t count, bool emptyArray = false);
// The skeleton's members: its atlas, then, when its data is loaded, its
// animations, skins, bones and slots.
void SpriteInfo_AddSkeleton(OVObjectBase* info, const CSkeletonSprite& skeleton);
