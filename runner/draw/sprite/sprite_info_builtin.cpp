// sprite_get_info: one struct describing a sprite, its members set in a
// fixed order: size, origin, flags and box, the frames' texture page
// entries or the skeleton's members, the nine-slice object, then the
// sequence's members.
#include "runner/assets/skeleton_sprite.h"
#include "runner/assets/sprite.h"
#include "runner/core/array/array_thing.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/object/object_base.h"
#include "runner/core/object/plain_struct.h"
#include "runner/core/object/struct_building.h"
#include "runner/core/value/value.h"
#include "runner/draw/sprite/sprite_builtins.h"
#include "runner/draw/sprite/sprite_info_internal.h"
#include "runner/gfx/texture/texture_page_entry.h"
#include "runner/room/sprite_frames.h"

void SpriteInfo_NewStruct(RValue* value)
{
    // The old content is released first, so the value must already be initialised: an undefined
    // array item will do, raw memory will not.
    RValue_Release(value);
    RValue_SetNewStruct(value);
    Struct_InitObject(value);
}

void SpriteInfo_NewArray(RValue* value, int32_t count, bool emptyArray)
{
    // Unlike SpriteInfo_NewStruct this overwrites the value without releasing it, so callers pass
    // a fresh local or one they have just released.
    RValue_InitReal(value, 0.0);
    // After this return the value holds the real 0 and has no array, so a caller may touch
    // arr->m_pItems only when count is above 0 or an empty array was asked for.
    if (count <= 0 && !emptyArray) return;
    value->arr = Array_Create();
    value->flags = 0;
    value->kind = VALUE_ARRAY;
    value->arr->m_ownerTag = g_CurrentArrayOwner;
    if (count <= 0) return;
    // The count is widened to 64 bits before the multiplication, so the byte size is not computed
    // in 32 bits.
    value->arr->m_pItems = static_cast<RValue*>(MM_AllocClear(sizeof(RValue) * static_cast<uint64_t>(count)));
    value->arr->m_length = count;
    // Each item becomes a proper undefined value, which SpriteInfo_NewStruct relies on when it
    // releases an item before filling it.
    for (int32_t i = 0; i < count; ++i) RValue_InitUndefined(&value->arr->m_pItems[i]);
}

namespace {

// The entry's eleven fields, in their order.
void SpriteInfoFrame(RValue* value, const TexturePageEntry& entry)
{
    SpriteInfo_NewStruct(value);
    OVObjectBase* frame = value->obj;
    // The table's order is the order in which the members are set. The fields are 16-bit signed
    // numbers and widen to int when stored.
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
    SpriteInfo_NewArray(&frames, count);
    // With a count of 0 the loop body does not run, which matters because frames then holds the
    // real 0 and has no items to index.
    for (int32_t i = count - 1; i >= 0; --i) {
        const TexturePageEntry* entry = sprite.GetFrameEntry(i);
        SpriteInfoFrame(&frames.arr->m_pItems[i], entry != nullptr ? *entry : TexturePageEntry{});
    }
    // The member is set while the local still holds the array; the release afterwards gives up the
    // local's hold.
    OVObjectBase_SetMemberValue(info, "frames", &frames, 0);
    RValue_Release(&frames);
}

void SpriteInfoUndefined(OVObjectBase* info, const char* key)
{
    RValue undefined;
    RValue_InitUndefined(&undefined);
    OVObjectBase_SetMemberValue(info, key, &undefined, 0);
}

// "messages" then "frame_info" of a sprite's sequence: a struct per message
// and per key of its first track, from index 0 up.
void SpriteInfoSequence(OVObjectBase* info, const SpriteSequenceInfo& sequence)
{
    RValue list;
    // A sequence without a message store gives undefined, while a store with no messages gives the
    // real 0, since no empty array is asked for below.
    if (!sequence.hasMessageStore) {
        SpriteInfoUndefined(info, "messages");
    } else {
        SpriteInfo_NewArray(&list, static_cast<int32_t>(sequence.messages.size()));
        for (size_t i = 0; i < sequence.messages.size(); ++i) {
            RValue* item = &list.arr->m_pItems[i];
            SpriteInfo_NewStruct(item);
            OVObjectBase_SetMemberReal(item->obj, "frame", sequence.messages[i].frame, 0);
            OVObjectBase_SetMemberString(item->obj, "message", sequence.messages[i].text.c_str(), 0);
        }
        OVObjectBase_SetMemberValue(info, "messages", &list, 0);
        RValue_Release(&list);
    }
    // This return leaves the messages member already set; the lack of a track affects frame_info
    // alone.
    if (!sequence.hasTrack) {
        SpriteInfoUndefined(info, "frame_info");
        return;
    }
    // The same local serves again: it was either released after the messages or not used yet, so
    // overwriting it loses nothing. A track without keys gives the real 0.
    SpriteInfo_NewArray(&list, static_cast<int32_t>(sequence.frames.size()));
    for (size_t i = 0; i < sequence.frames.size(); ++i) {
        RValue* item = &list.arr->m_pItems[i];
        SpriteInfo_NewStruct(item);
        OVObjectBase_SetMemberReal(item->obj, "frame", sequence.frames[i].frame, 0);
        OVObjectBase_SetMemberReal(item->obj, "duration", sequence.frames[i].duration, 0);
        OVObjectBase_SetMemberInt(item->obj, "image_index", sequence.frames[i].imageIndex, 0);
    }
    OVObjectBase_SetMemberValue(info, "frame_info", &list, 0);
    RValue_Release(&list);
}

}  // namespace

void F_SpriteGetInfo(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const CSprite* sprite = SpriteBuiltins_Argument(args, 0);
    // The result is not touched when the argument yields no sprite.
    if (sprite == nullptr) return;
    int32_t subimages = sprite->frameCount;
    // A bitmap sprite whose first frame has no texture page entry counts as having no frames: with
    // a frameCount of 4, num_subimages is still 0 and frames is the real 0. A gap at a later index
    // does not change the count.
    if (sprite->kind == SPRITE_KIND_BITMAP && subimages > 0 && sprite->GetFrameEntry(0) == nullptr) subimages = 0;
    SpriteSequenceInfo sequence;
    // The description is fetched once and used twice: for the speed members here and for the
    // messages and keys at the end.
    const bool sequenced = SpriteSequence_Describe(sprite, &sequence);
    SpriteInfo_NewStruct(&result);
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
    // A sprite without a name reports an empty string, so c-string handling never meets null.
    OVObjectBase_SetMemberString(info, "name", sprite->name != nullptr ? sprite->name : "", 0);
    OVObjectBase_SetMemberInt(info, "num_subimages", subimages, 0);
    // Without a sequence the speed is 1.0 and the type -1.
    OVObjectBase_SetMemberReal(info, "frame_speed", sequenced ? sequence.speed : 1.0, 0);
    OVObjectBase_SetMemberInt(info, "frame_type", sequenced ? sequence.speedType : -1, 0);
    // Both flags come from the one collisionKind, so at most one is true; any other kind leaves
    // both false.
    OVObjectBase_SetMemberBool(info, "use_mask", sprite->collisionKind == SPRITE_COLLISION_PRECISE, 0);
    OVObjectBase_SetMemberBool(info, "rotated_bounds", sprite->collisionKind == SPRITE_COLLISION_ROTATED_BOX, 0);
    // Masks generated at run time take precedence: their count is reported whenever the pointer is
    // set, otherwise the file's count.
    OVObjectBase_SetMemberInt(
        info, "num_masks", sprite->generatedMasks != nullptr ? sprite->generatedMaskCount : sprite->fileMaskCount, 0);
    // Vector sprites get no kind members.
    if (sprite->kind == SPRITE_KIND_BITMAP) SpriteInfoFrames(info, *sprite, subimages);
    // A skeleton sprite whose skeleton pointer is null gets none of the skeleton members, not even
    // undefined ones.
    if (sprite->kind == SPRITE_KIND_SKELETON && sprite->skeleton != nullptr)
        SpriteInfo_AddSkeleton(info, *sprite->skeleton);
    if (sprite->nineSlice != nullptr)
        OVObjectBase_SetMemberObject(info, "nineslice", sprite->nineSlice, 0);
    else
        SpriteInfoUndefined(info, "nineslice");
    if (sequenced) {
        SpriteInfoSequence(info, sequence);
        return;
    }
    // Both keys exist without a sequence too, so a script can read them without testing for them.
    // They are set in the opposite order to SpriteInfoSequence.
    SpriteInfoUndefined(info, "frame_info");
    SpriteInfoUndefined(info, "messages");
}
