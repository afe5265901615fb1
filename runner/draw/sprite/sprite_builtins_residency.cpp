// The sprite built-ins over nine-slice settings and over the residency of a
// sprite's textures (flush and prefetch, one sprite or an array of them).
#include "runner/assets/nineslice_data.h"
#include "runner/assets/skeleton_sprite.h"
#include "runner/assets/sprite.h"
#include "runner/core/array/array_thing.h"
#include "runner/core/console.h"
#include "runner/core/error/error.h"
#include "runner/core/value/conversions.h"
#include "runner/core/value/value.h"
#include "runner/draw/sprite/sprite_builtins.h"
#include "runner/gfx/batcher/batcher.h"
#include "runner/gfx/texture/texture.h"
#include "runner/gfx/texture/texture_groups.h"
#include "runner/gfx/texture/texture_load_manager.h"
#include "runner/gfx/texture/texture_page_entry.h"
#include "runner/gfx/texture/texture_pages.h"

namespace {

// Implements script built-ins that flush or prefetch sprite textures and that read, replace and
// create nine-slice settings. The four residency entry points differ only in a prefetch flag and
// in taking one sprite or an array; both ways meet in SpriteResidencyOne, which picks the frame
// textures or the skeleton's atlas pages by sprite kind. Their result starts at -1 and becomes 0
// once the work runs to its end. The nine-slice functions work on the settings object held by the
// sprite. Bad sprites and values cost a console line, while a wrong argument count in the
// nine-slice getter and setter shows an error.
void SpriteSetObject(RValue& result, OVObjectBase* object)
{
    // The slot may already hold a value (the getter stores -1 before it gets here), so that is
    // released before the object is written over it.
    RValue_Release(&result);
    RValue_InitObject(&result, object);
}

// The texture of each frame, flushed or prefetched; the last group prefetched.
int32_t SpriteResidency(const CSprite& sprite, bool prefetch)
{
    // Stays -1 for a flush, and for a prefetch that found no usable page. Pages in groups 2, 2 and
    // 5, prefetched in that order, give 5.
    int32_t group = -1;
    for (int32_t i = 0; i < sprite.frameCount; ++i) {
        const TexturePageEntry* entry = sprite.GetFrameEntry(i);
        // The page entry, when the frame has one, decides the texture id; otherwise the frame's
        // own texture id is used.
        const int32_t id = entry != nullptr ? entry->texture : sprite.GetFrameTexture(i);
        // A negative id means the frame has no texture to handle, and the remaining frames still
        // get their turn.
        if (id < 0) continue;
        if (!prefetch) {
            // Flush and prefetch look the page up through different calls, here and in
            // SkeletonResidency alike, so keep the two apart when changing either.
            const TexturePage* page = GR_Texture_GetRecordIfUsed(id);
            if (page != nullptr && page->loadError == 0 && page->borrowed == 0 && page->texture != nullptr)
                Graphics::FlushTexture(page->texture);
            continue;
        }
        const TexturePage* page = GR_Texture_Get(id);
        // Only a page that loaded without error, is not borrowed and has a texture qualifies.
        // Frames sharing a page repeat the call for the same texture, as nothing filters
        // duplicates.
        if (page != nullptr && page->loadError == 0 && page->borrowed == 0 && page->texture != nullptr) {
            Graphics::PrefetchTexture(page->texture);
            group = page->group;
        }
    }
    return group;
}

// The atlas pages of a skeleton sprite, flushed or prefetched.
void SkeletonResidency(const char* name, int32_t id, const CSkeletonSprite& skeleton, bool prefetch)
{
    for (int32_t i = 0; i < skeleton.GetPageCount(); ++i) {
        const int32_t texture = skeleton.GetPageTexture(i);
        // One bad atlas page is reported and passed over; it does not stop the others.
        if (texture == -1) {
            g_DebugConsole->Output("%s: spine sprite atlas texture not valid (sprite id %d)\n", name, id);
            continue;
        }
        const TexturePage* page = prefetch ? GR_Texture_Get(texture) : GR_Texture_GetRecordIfUsed(texture);
        if (page == nullptr || page->loadError != 0 || page->borrowed != 0 || page->texture == nullptr) continue;
        if (!prefetch) {
            Graphics::FlushTexture(page->texture);
            continue;
        }
        Graphics::PrefetchTexture(page->texture);
        // The group status is updated after each page here, whereas the frames of a bitmap sprite
        // lead to one update after their loop.
        TextureGroup_UpdateStatus(page->group);
    }
}

// One sprite handled; false when the kind ends the work (after its line).
bool SpriteResidencyOne(const char* name, int32_t id, const CSprite* sprite, bool prefetch)
{
    // Answers true so that a missing sprite inside an array does not stop the elements after it.
    if (sprite == nullptr) {
        g_DebugConsole->Output("%s: Sprite id %d not found\n", name, id);
        return true;
    }
    if (sprite->kind == SPRITE_KIND_VECTOR) {
        g_DebugConsole->Output("%s: not supported for vector sprites (sprite id %d)\n", name, id);
        // False ends an array call at this element and leaves the script result at -1.
        return false;
    }
    if (sprite->kind == SPRITE_KIND_SKELETON) {
        // The pages are handled, yet a skeleton sprite ends the work without a result.
        if (sprite->skeleton == nullptr)
            g_DebugConsole->Output("%s: spine sprite does not have skeleton (sprite id %d)\n", name, id);
        else
            SkeletonResidency(name, id, *sprite->skeleton, prefetch);
        return false;
    }
    const int32_t group = SpriteResidency(*sprite, prefetch);
    // The group can be -1 here, when no frame's page was prefetched.
    if (prefetch) TextureGroup_UpdateStatus(group);
    return true;
}

// Stores -1 first, so each early return already has its result; 0 replaces it only when
// SpriteResidencyOne answers true.
void SpriteResidencyBuiltin(RValue& result, RValue* args, bool prefetch)
{
    RValue_AssignReal(&result, -1.0);
    const char* name = prefetch ? "sprite_prefetch" : "sprite_flush";
    int32_t id = -1;
    const CSprite* sprite = SpriteBuiltins_Argument(args, 0, &id);
    // Tested here although SpriteResidencyOne also copes with null: it answers true for that,
    // which would turn the result for a missing sprite into 0.
    if (sprite == nullptr) {
        g_DebugConsole->Output("%s: Sprite id %d not found\n", name, id);
        return;
    }
    // Queued drawing may still use the textures, so it is sent out before any of them is flushed.
    if (!prefetch) Graphics::Flush();
    if (SpriteResidencyOne(name, id, sprite, prefetch)) RValue_AssignReal(&result, 0.0);
}

// Works through the array in order. With a bitmap, a missing and another bitmap sprite, the gap is
// logged and the result is 0; with a vector sprite in the middle, the first is handled, the third
// is not reached and the result stays -1.
void SpriteResidencyMulti(RValue& result, RValue* args, bool prefetch)
{
    RValue_AssignReal(&result, -1.0);
    const char* name = prefetch ? "sprite_prefetch_multi" : "sprite_flush_multi";
    if (RValue_Kind(&args[0]) != VALUE_ARRAY) {
        g_DebugConsole->Output("%s: parameter should be array of sprite indices\n", name);
        return;
    }
    const RefArray* array = args[0].arr;
    // An empty array may come without item storage and passes: the loop then does nothing and the
    // result is 0.
    if (array == nullptr || (array->m_length > 0 && array->m_pItems == nullptr)) {
        g_DebugConsole->Output("%s: array parameter invalid\n", name);
        return;
    }
    if (!prefetch) Graphics::Flush();
    // Each element is a sprite argument of its own, numbered from 1.
    for (int32_t i = 0; i < array->m_length; ++i) {
        int32_t id = -1;
        // The item storage is passed as if it were an argument list, with the element's position
        // as the argument number.
        const CSprite* sprite = SpriteBuiltins_Argument(array->m_pItems, i, &id);
        if (!SpriteResidencyOne(name, id, sprite, prefetch)) return;
    }
    RValue_AssignReal(&result, 0.0);
}

}  // namespace

void F_SpritePrefetch(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    SpriteResidencyBuiltin(result, args, true);
}

void F_SpriteFlush(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    SpriteResidencyBuiltin(result, args, false);
}

void F_SpritePrefetchMulti(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    SpriteResidencyMulti(result, args, true);
}

void F_SpriteFlushMulti(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    SpriteResidencyMulti(result, args, false);
}

void F_SpriteGetNineSlice(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_AssignReal(&result, -1.0);
    if (argc != 1) {
        Error_Show("Invalid number of arguments to sprite_get_nineslice() - should be 1 argument");
        return;
    }
    int32_t id = -1;
    CSprite* sprite = SpriteBuiltins_Argument(args, 0, &id);
    if (sprite == nullptr) {
        g_DebugConsole->Output("Sprite id %d not found\n", id);
        return;
    }
    // Reading creates the settings when the sprite has none, so this getter can change the sprite.
    // The object returned is then taken from the sprite's own field.
    if (sprite->nineSlice == nullptr) sprite->SetNineSlice(new CNineSliceData());
    SpriteSetObject(result, sprite->nineSlice);
}

// Takes a nine-slice object to install, or a number that converts to -1 to remove the settings.
// The result is -1 on each path, success included.
void F_SpriteSetNineSlice(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_AssignReal(&result, -1.0);
    if (argc != 2) {
        Error_Show("Invalid number of arguments passed to sprite_set_nineslice() - should be 2 arguments");
        return;
    }
    int32_t id = -1;
    CSprite* sprite = SpriteBuiltins_Argument(args, 0, &id);
    if (sprite == nullptr) {
        g_DebugConsole->Output("Sprite id %d not found\n", id);
        return;
    }
    const RValue& value = args[1];
    // The object kind must be confirmed before the static_cast below, which does no check of its
    // own.
    if (RValue_Kind(&value) == VALUE_OBJECT && value.obj != nullptr &&
        value.obj->m_objectKind == OBJECT_KIND_NINESLICE) {
        sprite->SetNineSlice(static_cast<CNineSliceData*>(value.obj));
        return;
    }
    const int32_t kind = RValue_Kind(&value);
    const bool number = kind == VALUE_REAL || kind == VALUE_INT32 || kind == VALUE_INT64 || kind == VALUE_BOOL;
    // The kind is tested first, so a value that is no number is never converted and ends at the
    // console line instead.
    if (number && RValue_ToInt32(&value) == -1) {
        sprite->SetNineSlice(nullptr);
        return;
    }
    g_DebugConsole->Output("Invalid second argument passed to sprite_set_nineslice() - should be a nineslice object\n");
}

// The new settings belong to no sprite until a script passes them to sprite_set_nineslice.
void F_SpriteNineSliceCreate(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    SpriteSetObject(result, new CNineSliceData());
}
