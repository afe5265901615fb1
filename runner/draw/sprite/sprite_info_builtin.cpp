// sprite_get_info: one struct describing a sprite, its members set in a
// fixed order: size, origin, flags and box, the frames' texture page
// entries, the nine-slice object, then the sequence's members.
#include "runner/assets/sprite.h"
#include "runner/core/array/array_thing.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/object/object_base.h"
#include "runner/core/object/plain_struct.h"
#include "runner/core/object/struct_building.h"
#include "runner/core/value/value.h"
#include "runner/draw/sprite/sprite_builtins.h"
#include "runner/gfx/texture/texture_page_entry.h"

namespace {

void SpriteInfoNewStruct(RValue* value)
{
    RValue_Release(value);
    RValue_SetNewStruct(value);
    Struct_InitObject(value);
}

// The entry's eleven fields, in their order.
void SpriteInfoFrame(RValue* value, const TexturePageEntry& entry)
{
    SpriteInfoNewStruct(value);
    OVObjectBase* frame = value->obj;
    const struct {
        const char* key;
        int16_t field;
    } fields[] = {{"x", entry.x},
                  {"y", entry.y},
                  {"w", entry.w},
                  {"h", entry.h},
                  {"x_offset", entry.xOffset},
                  {"y_offset", entry.yOffset},
                  {"crop_width", entry.cropWidth},
                  {"crop_height", entry.cropHeight},
                  {"original_width", entry.originalWidth},
                  {"original_height", entry.originalHeight},
                  {"texture", entry.texture}};
    for (const auto& field : fields) OVObjectBase_SetMemberInt(frame, field.key, field.field, 0);
}

// "frames": one struct per subimage, filled from the last index down; the
// real 0 when there is none. A missing entry after the first gets an
// all-zero struct so the array has no gap.
void SpriteInfoFrames(OVObjectBase* info, const CSprite& sprite, int32_t count)
{
    RValue frames;
    RValue_InitReal(&frames, 0.0);
    if (count > 0) {
        RValue_Release(&frames);
        frames.arr = Array_Create();
        frames.flags = 0;
        frames.kind = VALUE_ARRAY;
        frames.arr->m_ownerTag = g_CurrentArrayOwner;
        frames.arr->m_pItems = static_cast<RValue*>(MM_AllocClear(sizeof(RValue) * static_cast<uint64_t>(count)));
        frames.arr->m_length = count;
        for (int32_t i = count - 1; i >= 0; --i) {
            RValue* item = &frames.arr->m_pItems[i];
            RValue_InitUndefined(item);
            const TexturePageEntry* entry = sprite.GetFrameEntry(i);
            SpriteInfoFrame(item, entry != nullptr ? *entry : TexturePageEntry{});
        }
    }
    OVObjectBase_SetMemberValue(info, "frames", &frames, 0);
    RValue_Release(&frames);
}

void SpriteInfoUndefined(OVObjectBase* info, const char* key)
{
    RValue undefined;
    RValue_InitUndefined(&undefined);
    OVObjectBase_SetMemberValue(info, key, &undefined, 0);
}

}  // namespace

void F_SpriteGetInfo(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const CSprite* sprite = SpriteBuiltins_Argument(args, 0);
    if (sprite == nullptr) return;
    int32_t subimages = sprite->frameCount;
    if (sprite->kind == SPRITE_KIND_BITMAP && subimages > 0 && sprite->GetFrameEntry(0) == nullptr) subimages = 0;
    SpriteInfoNewStruct(&result);
    OVObjectBase* info = result.obj;
    OVObjectBase_SetMemberInt(info, "width", sprite->width, 0);
    OVObjectBase_SetMemberInt(info, "height", sprite->height, 0);
    OVObjectBase_SetMemberInt(info, "xoffset", sprite->xOrigin, 0);
    OVObjectBase_SetMemberInt(info, "yoffset", sprite->yOrigin, 0);
    OVObjectBase_SetMemberBool(info, "transparent", sprite->transparent, 0);
    OVObjectBase_SetMemberBool(info, "smooth", sprite->smooth, 0);
    OVObjectBase_SetMemberBool(info, "preload", sprite->preload, 0);
    OVObjectBase_SetMemberInt(info, "type", sprite->kind, 0);
    OVObjectBase_SetMemberReal(info, "bbox_left", sprite->bboxLeft, 0);
    OVObjectBase_SetMemberReal(info, "bbox_top", sprite->bboxTop, 0);
    OVObjectBase_SetMemberReal(info, "bbox_right", sprite->bboxRight, 0);
    OVObjectBase_SetMemberReal(info, "bbox_bottom", sprite->bboxBottom, 0);
    OVObjectBase_SetMemberString(info, "name", sprite->name != nullptr ? sprite->name : "", 0);
    OVObjectBase_SetMemberInt(info, "num_subimages", subimages, 0);
    // Sequences are not read with sprites yet: the sprite's own defaults.
    OVObjectBase_SetMemberReal(info, "frame_speed", 1.0, 0);
    OVObjectBase_SetMemberInt(info, "frame_type", -1, 0);
    OVObjectBase_SetMemberBool(info, "use_mask", sprite->collisionKind == SPRITE_COLLISION_PRECISE, 0);
    OVObjectBase_SetMemberBool(info, "rotated_bounds", sprite->collisionKind == SPRITE_COLLISION_ROTATED_BOX, 0);
    OVObjectBase_SetMemberInt(
        info, "num_masks", sprite->generatedMasks != nullptr ? sprite->generatedMaskCount : sprite->fileMaskCount, 0);
    // Skeleton sprites have no skeleton data until skeletal sprites are
    // built, so they get no kind members; vector sprites never do.
    if (sprite->kind == SPRITE_KIND_BITMAP) SpriteInfoFrames(info, *sprite, subimages);
    if (sprite->nineSlice != nullptr)
        OVObjectBase_SetMemberObject(info, "nineslice", sprite->nineSlice, 0);
    else
        SpriteInfoUndefined(info, "nineslice");
    SpriteInfoUndefined(info, "frame_info");
    SpriteInfoUndefined(info, "messages");
}
