// The sprite built-ins that read and change a sprite's settings: size,
// origin, box, collision mask, playback speed, texture coordinates and the
// frame's texture.
#include <cmath>

#include "runner/assets/sprite.h"
#include "runner/assets/sprite_runtime.h"
#include "runner/core/array/array_thing.h"
#include "runner/core/console.h"
#include "runner/core/error/error.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/value/conversions.h"
#include "runner/core/value/value.h"
#include "runner/draw/sprite/sprite_builtins.h"
#include "runner/gfx/texture/texture_load_manager.h"
#include "runner/gfx/texture/texture_page_entry.h"
#include "runner/gfx/texture/texture_pages.h"
#include "runner/instance/instance.h"
#include "runner/room/room.h"
#include "runner/room/sprite_frames.h"
#include "runner/script/argument_getters.h"
#include "runner/script/builtin_table.h"

namespace {

// Loaded sprites tell the instances showing them that their boxes changed.
[[maybe_unused]] const bool s_spriteHooksFilled =
    (g_SpriteHooks.instancesBBoxDirty = Room_MarkSpriteInstancesBBoxDirty, true);

// The lenient form: no reference error; the handler tests the id itself.
const CSprite* SpriteLenient(const RValue* args)
{
    // An id without a sprite comes out as null, which SpriteQuery turns into -1 with no error
    // shown.
    return Sprite_Get(Arg_GetRefInRange(args, 0, REFTYPE_SPRITE, Sprite_Count(), nullptr, true));
}

// Runs the reader only on a sprite that exists and answers -1 for null, so the readers need no
// check of their own. Whatever number type the reader returns is widened to a double, the form in
// which results are given.
template <typename Read>
void SpriteQuery(RValue& result, const CSprite* sprite, Read read)
{
    RValue_AssignReal(&result, sprite != nullptr ? static_cast<double>(read(*sprite)) : -1.0);
}

// Replaces the result with a new array of count reals. The old value is released first, while its
// kind and pointer are still there to be read.
void SpriteRealArray(RValue& result, const double* reals, int32_t count)
{
    RValue_Release(&result);
    result.arr = Array_Create();
    result.flags = 0;
    result.kind = VALUE_ARRAY;
    result.arr->m_ownerTag = g_CurrentArrayOwner;
    // The items start as cleared memory and are then initialised one by one, not assigned, because
    // they hold no earlier value to release.
    result.arr->m_pItems = static_cast<RValue*>(MM_AllocClear(sizeof(RValue) * static_cast<uint64_t>(count)));
    result.arr->m_length = count;
    for (int32_t i = 0; i < count; ++i) RValue_InitReal(&result.arr->m_pItems[i], reals[i]);
}

}  // namespace

// Stores the id before the lookup can fail, so a caller can still name it in its own message when
// the answer is null. The argument position counts from 0 here and from 1 in the error text.
CSprite* SpriteBuiltins_Argument(const RValue* args, int32_t index, int32_t* id)
{
    *id = Arg_GetRefInRange(args, index, REFTYPE_SPRITE, Sprite_Count(), nullptr, true);
    CSprite* sprite = Sprite_Get(*id);
    if (sprite == nullptr)
        Error_Show("%s argument %d invalid reference to (%s) - requested %d max is %d",
                   Builtin_CurrentName(g_pCurrentBuiltin), index + 1, RefType_Name(REFTYPE_SPRITE), *id,
                   Sprite_Count());
    return sprite;
}

// For handlers that have no use for the id, which is read into a local and dropped.
CSprite* SpriteBuiltins_Argument(const RValue* args, int32_t index)
{
    int32_t id = -1;
    return SpriteBuiltins_Argument(args, index, &id);
}

// The release must come before the initialisation, which overwrites the fields that say what the
// old value held.
void SpriteBuiltins_SetRef(RValue& result, int32_t id)
{
    RValue_Release(&result);
    RValue_InitRefTyped(&result, REFTYPE_SPRITE, id);
    result.flags = 0;
}

void F_SpriteExists(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const int64_t id = Arg_GetRef(args, 0, REFTYPE_SPRITE, true);
    // The id is read as 64 bits and checked before it is narrowed. Without the range test
    // 4294967296 would be cut to 0 and answer for the first sprite.
    RValue_AssignReal(&result, id >= INT32_MIN && id <= INT32_MAX && Sprite_Exists(static_cast<int32_t>(id)) ? 1 : 0);
}

void F_SpriteGetName(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_SetString(&result,
                     Sprite_GetName(Arg_GetRefInRange(args, 0, REFTYPE_SPRITE, Sprite_Count(), nullptr, true)));
}

// Uses the lenient lookup, as the width does, so a bad id quietly gives -1. The getters made by
// the macro below report the reference error as well.
void F_SpriteGetNumber(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    SpriteQuery(result, SpriteLenient(args), [](const CSprite& s) { return s.frameCount; });
}

void F_SpriteGetWidth(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    SpriteQuery(result, SpriteLenient(args), [](const CSprite& s) { return s.width; });
}

// Writes one handler per field. The result is set to -1 before the argument is looked up, so it
// already holds the failure value while the lookup reports its error.
#define SPRITE_GETTER(handler, field)                                                                    \
    void handler(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)                          \
    {                                                                                                    \
        RValue_AssignReal(&result, -1.0);                                                                \
        SpriteQuery(result, SpriteBuiltins_Argument(args, 0), [](const CSprite& s) { return s.field; }); \
    }
SPRITE_GETTER(F_SpriteGetHeight, height)
SPRITE_GETTER(F_SpriteGetXOffset, xOrigin)
SPRITE_GETTER(F_SpriteGetYOffset, yOrigin)
SPRITE_GETTER(F_SpriteGetBBoxMode, bboxMode)
SPRITE_GETTER(F_SpriteGetBBoxLeft, bboxLeft)
SPRITE_GETTER(F_SpriteGetBBoxRight, bboxRight)
SPRITE_GETTER(F_SpriteGetBBoxTop, bboxTop)
SPRITE_GETTER(F_SpriteGetBBoxBottom, bboxBottom)
#undef SPRITE_GETTER

void F_SpriteCollisionMask(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    CSprite* sprite = SpriteBuiltins_Argument(args, 0);
    // A sprite without frames has nothing to build a mask from and is left alone without an error.
    if (sprite == nullptr || sprite->frameCount < 1) return;
    if (sprite->kind != SPRITE_KIND_BITMAP) {
        Error_Show("sprite_collision_mask: not supported for vector sprites");
        return;
    }
    const bool separate = Arg_GetInt32(args, 1) > 0;
    const int32_t mode = Arg_GetInt32(args, 2);
    const float box[4] = {Arg_GetFloat(args, 3), Arg_GetFloat(args, 4), Arg_GetFloat(args, 5), Arg_GetFloat(args, 6)};
    const int32_t kind = Arg_GetInt32(args, 7);
    const int32_t tolerance = Arg_GetInt32(args, 8);
    // Only the rectangle kind is tested as a box. Every other kind number makes the sprite collide
    // by its per-pixel masks.
    sprite->collisionKind = kind == SPRITE_MASK_RECTANGLE ? SPRITE_COLLISION_BOX : SPRITE_COLLISION_PRECISE;
    // The tolerance is moved into the top byte of a 32-bit value, so 128 becomes 0x80000000 and
    // 255 becomes 0xFF000000. Only its low 8 bits survive the shift: 256 ends up as 0.
    sprite->CollisionMask(separate, static_cast<uint32_t>(mode), box, static_cast<uint32_t>(kind),
                          static_cast<uint32_t>(tolerance) << 24);
}

// Reads no arguments and changes nothing. The call is accepted and answers 0.
void F_SpriteSetCacheSize(RValue& result, CInstance*, CInstance*, int32_t, RValue*) { RValue_AssignReal(&result, 0); }

void F_SpriteSetCacheSizeExt(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    RValue_AssignReal(&result, 0);
}

void F_SpriteGetTPE(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_AssignReal(&result, 0);
    // The sprite found is not used. The lookup is made for the error it reports on a bad
    // reference.
    SpriteBuiltins_Argument(args, 0);
    if (RValue_Kind(&args[1]) != VALUE_REAL)
        Error_Show("%s argument %d should be a Real!", Builtin_CurrentName(g_pCurrentBuiltin), 1);
}

void F_SpriteSetOffset(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    CSprite* sprite = SpriteBuiltins_Argument(args, 0);
    if (sprite == nullptr) return;
    sprite->xOrigin = Arg_GetInt32(args, 1);
    sprite->yOrigin = Arg_GetInt32(args, 2);
    // Comes after both origin fields are set, because the radius depends on them.
    sprite->ComputeCullRadius();
    // The instances' boxes are placed relative to the origin, so those kept from before no longer
    // fit.
    Room_MarkSpriteInstancesBBoxDirty(sprite->index);
}

void F_SpriteSetBBoxMode(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    CSprite* sprite = SpriteBuiltins_Argument(args, 0);
    if (sprite == nullptr) return;
    sprite->SetBBoxMode(Arg_GetInt32(args, 1));
    // Marked after the mode is set, so that the boxes are worked out from the new one.
    Room_MarkSpriteInstancesBBoxDirty(sprite->index);
}

void F_SpriteSetBBox(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    CSprite* sprite = SpriteBuiltins_Argument(args, 0);
    if (sprite == nullptr) return;
    sprite->SetBBox(Arg_GetFloat(args, 1), Arg_GetFloat(args, 2), Arg_GetFloat(args, 3), Arg_GetFloat(args, 4));
    Room_MarkSpriteInstancesBBoxDirty(sprite->index);
}

void F_SpriteSetSpeed(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    // Keeps the id that was read, for the console line below when no sprite answers to it.
    int32_t id = -1;
    CSprite* sprite = SpriteBuiltins_Argument(args, 0, &id);
    if (sprite == nullptr) {
        g_DebugConsole->Output("Sprite id %d not found\n", id);
        return;
    }
    // Stored on the sprite itself and then given to its sequence by the call below, so that both
    // agree on the speed.
    sprite->playbackSpeed = Arg_GetFloat(args, 1);
    sprite->playbackSpeedType = Arg_GetInt32(args, 2);
    // Sprite elements and instances step a sprite with a sequence by the sequence's speed.
    SpriteSequence_SetSpeed(sprite, sprite->playbackSpeed, sprite->playbackSpeedType);
}

void F_SpriteGetSpeedType(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_AssignReal(&result, -1.0);
    int32_t id = -1;
    const CSprite* sprite = SpriteBuiltins_Argument(args, 0, &id);
    if (sprite == nullptr) {
        g_DebugConsole->Output("Sprite id %d not found\n", id);
        return;
    }
    float speed = sprite->playbackSpeed;
    int32_t type = sprite->playbackSpeedType;
    // Both variables start with the sprite's own values, so these stand where the call does not
    // replace them. The type reported is thus the one the playing sequence uses, where there is
    // one.
    SpriteSequence_GetSpeed(sprite, &speed, &type);
    RValue_AssignReal(&result, type);
}

void F_SpriteGetSpeed(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    // Set first, so that a bad reference answers -1.
    RValue_AssignReal(&result, -1.0);
    int32_t id = -1;
    const CSprite* sprite = SpriteBuiltins_Argument(args, 0, &id);
    if (sprite == nullptr) {
        g_DebugConsole->Output("Sprite id %d not found\n", id);
        return;
    }
    float speed = sprite->playbackSpeed;
    int32_t type = sprite->playbackSpeedType;
    // The call takes speed and type together, so the type is passed too although only the speed is
    // answered.
    SpriteSequence_GetSpeed(sprite, &speed, &type);
    RValue_AssignReal(&result, speed);
}

// Answers eight numbers for a frame: left, top, right and bottom on its texture page, the x and y
// offsets of the trimmed image in pixels, and the share of the original width and height that was
// kept.
void F_SpriteGetUVs(RValue& result, CInstance* self, CInstance*, int32_t, RValue* args)
{
    const CSprite* sprite = SpriteBuiltins_Argument(args, 0);
    // Cutting towards zero makes 1.9 frame 1, and makes -0.5 frame 0, which then does not count as
    // negative below.
    auto frame = Real_TruncateToInt32(std::trunc(Arg_GetFloat(args, 1)));
    // A negative frame asks for the one the calling instance shows. Where the caller is not an
    // instance, the number stays negative and goes on to GetFrameEntry.
    if (frame < 0 && Instance_IsInstance(self))
        frame = Real_TruncateToInt32(std::floor(reinterpret_cast<CInstance*>(self)->i_imageindex));
    if (sprite == nullptr) {
        Error_Show("Trying to get texture from non-existing sprite.");
        return;
    }
    if (sprite->kind != SPRITE_KIND_BITMAP) {
        Error_Show("sprite_get_uvs: not supported for vector sprites");
        return;
    }
    // Stands for a whole texture with nothing trimmed, and is the answer when the frame has no
    // usable page entry.
    double uvs[8] = {0, 0, 1, 1, 0, 0, 1, 1};
    const TexturePageEntry* entry = sprite->frameCount > 0 ? sprite->GetFrameEntry(frame) : nullptr;
    const TexturePage* page = entry != nullptr ? GR_Texture_GetPage(entry->texture) : nullptr;
    // The page size and the original size are divisors below, so a zero in any of them keeps the
    // defaults.
    if (page != nullptr && page->width > 0 && page->height > 0 && entry->originalWidth != 0 &&
        entry->originalHeight != 0) {
        // One over the page size turns pixels into coordinates from 0 to 1. On a page 1024 wide,
        // an entry at x 256 with width 128 gets left 0.25 and right 0.375.
        const float tw = 1.0f / static_cast<float>(page->width), th = 1.0f / static_cast<float>(page->height);
        uvs[0] = static_cast<float>(entry->x) * tw;
        uvs[1] = static_cast<float>(entry->y) * th;
        uvs[2] = static_cast<float>(entry->x + entry->w) * tw;
        uvs[3] = static_cast<float>(entry->y + entry->h) * th;
        uvs[4] = entry->xOffset;
        uvs[5] = entry->yOffset;
        // A frame 64 pixels wide that was trimmed to 48 gives 0.75.
        uvs[6] = static_cast<double>(entry->cropWidth) / entry->originalWidth;
        uvs[7] = static_cast<double>(entry->cropHeight) / entry->originalHeight;
    }
    SpriteRealArray(result, uvs, 8);
}

void F_SpriteGetTexture(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    CSprite* sprite = SpriteBuiltins_Argument(args, 0);
    if (sprite == nullptr) {
        Error_Show("Trying to get texture from non-existing sprite.");
        return;
    }
    // Besides the error, these kinds set the result to -1, while a missing sprite above leaves the
    // result untouched.
    if (sprite->kind != SPRITE_KIND_BITMAP) {
        RValue_AssignReal(&result, -1.0);
        Error_Show(sprite->kind == SPRITE_KIND_VECTOR ? "sprite_get_texture: not supported for vector sprites"
                                                      : "sprite_get_texture: not supported for skeleton based sprites");
        return;
    }
    // A negative frame is passed on as it is. Unlike F_SpriteGetUVs, this does not fall back to
    // the calling instance's image index.
    const auto frame = Real_TruncateToInt32(std::trunc(Arg_GetFloat(args, 1)));
    // An entry goes to game code as a registered handle, never as an address.
    int64_t value = -1;
    if (TexturePageEntry* entry = const_cast<TexturePageEntry*>(sprite->GetFrameEntry(frame))) {
        value = TexturePageEntry_ToHandle(entry);
        // A negative handle means the entry is not registered yet, so it is registered once and
        // later calls get that handle back. The flag records on the sprite that game code may now
        // hold handles to its entries.
        if (value < 0) {
            value = TexturePageEntry_Register(entry);
            sprite->entryHandlesGiven = true;
        }
    } else {
        // A frame without a page entry is answered by its texture number instead.
        value = sprite->GetFrameTexture(frame);
    }
    RValue_Release(&result);
    // The number itself is stored in the pointer field and must not be followed as an address,
    // although the value's kind is a pointer.
    result.ptr = reinterpret_cast<void*>(static_cast<intptr_t>(value));
    result.flags = 0;
    result.kind = VALUE_PTR;
}
