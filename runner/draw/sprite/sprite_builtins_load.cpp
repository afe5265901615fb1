// The sprite built-ins that make, copy, delete and save sprites.
#include <memory>

#include "runner/assets/sprite.h"
#include "runner/assets/sprite_runtime.h"
#include "runner/core/error/error.h"
#include "runner/core/value/value.h"
#include "runner/draw/sprite/sprite_builtins.h"
#include "runner/gfx/surface/surface_pixels.h"
#include "runner/gfx/surface/surfaces.h"
#include "runner/image/bitmap32.h"
#include "runner/image/tbitmap.h"
#include "runner/room/room.h"
#include "runner/script/argument_getters.h"

namespace {

// The surface's rectangle as a bitmap, zero where it leaves the surface;
// null when it cannot be read (the screenshot reports a surface of another
// format than RGBA8).
std::unique_ptr<CBitmap32> SpriteGrabSurface(int32_t surface, int32_t x, int32_t y, int32_t w, int32_t h)
{
    // The screenshot is owned here and freed on return, while the bitmap made from it goes to the
    // caller.
    const std::unique_ptr<IBitmap> grabbed(GR_Surface_Screenshot_Part(surface, x, y, w, h));
    if (grabbed == nullptr) return nullptr;
    auto image = std::make_unique<CBitmap32>(grabbed.get(), false, false, true);
    // A bitmap that could not be built is answered as null too, so callers have a single failure
    // to test for.
    if (!image->IsValid()) return nullptr;
    return image;
}

bool SpriteIsVector(const CSprite* sprite) { return sprite->kind == SPRITE_KIND_VECTOR; }

}  // namespace

// Loads a sprite from a file with a box for collisions and without preloading, unlike
// F_SpriteReplace, which asks for precise masks and preloading. The result is a sprite reference
// to the id Sprite_AddFile answers.
void F_SpriteAdd(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    SpriteLoadSettings settings;
    settings.frames = Arg_GetInt32(args, 1);
    // Flags are read as whole numbers, and only positive ones switch the setting on: 1 and 2 do, 0
    // and -1 do not.
    settings.transparent = Arg_GetInt32(args, 2) > 0;
    settings.smooth = Arg_GetInt32(args, 3) > 0;
    settings.xOrigin = Arg_GetInt32(args, 4);
    settings.yOrigin = Arg_GetInt32(args, 5);
    settings.collisionKind = SPRITE_COLLISION_BOX;
    settings.preload = false;
    SpriteBuiltins_SetRef(result, Sprite_AddFile(Arg_GetString(args, 0), settings));
}

void F_SpriteAddExt(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const char* name = Arg_GetString(args, 0);
    const int32_t frames = Arg_GetInt32(args, 1);
    const int32_t x = Arg_GetInt32(args, 2), y = Arg_GetInt32(args, 3);
    SpriteBuiltins_SetRef(result, Sprite_AddExt(name, frames, x, y, Arg_GetBool(args, 4)));
}

// Makes an empty sprite first and fills it from the surface afterwards. The result is the id as a
// plain real, not a typed reference as in F_SpriteAdd.
void F_SpriteCreateFromSurface(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const int32_t surface = Arg_GetRefValidated(args, 0, REFTYPE_SURFACE, nullptr);
    const int32_t x = Arg_GetInt32(args, 1), y = Arg_GetInt32(args, 2);
    const int32_t w = Arg_GetInt32(args, 3), h = Arg_GetInt32(args, 4);
    SpriteLoadSettings settings;
    settings.transparent = Arg_GetInt32(args, 5) >= 1;
    settings.smooth = Arg_GetInt32(args, 6) >= 1;
    settings.xOrigin = Arg_GetInt32(args, 7);
    settings.yOrigin = Arg_GetInt32(args, 8);
    settings.collisionKind = SPRITE_COLLISION_PRECISE;
    settings.preload = false;
    const int32_t id = Sprite_CreateEmpty();
    // Set before the surface is read, so a grab that fails still answers the id of a sprite that
    // exists but has had no image loaded.
    RValue_AssignReal(&result, id);
    if (const std::unique_ptr<CBitmap32> image = SpriteGrabSurface(surface, x, y, w, h))
        Sprite_Get(id)->LoadFromImage(*image, settings);
}

// Appends a part of a surface to an existing bitmap sprite as one more frame. Every refusal
// returns before the surface is read, with the sprite unchanged.
void F_SpriteAddFromSurface(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    CSprite* sprite = SpriteBuiltins_Argument(args, 0);
    if (sprite == nullptr) return;
    if (sprite->kind != SPRITE_KIND_BITMAP) {
        Error_Show("sprite_add_from_surface: not supported with vector sprites");
        return;
    }
    // Only a sprite that holds bitmaps of its own can take another frame. The message points game
    // code to duplicating the sprite first.
    if (sprite->bitmapCount == 0) {
        Error_Show("sprite_add_from_surface() requires the destination sprite to have been duplicated");
        return;
    }
    const int32_t surface = Arg_GetRefValidated(args, 1, REFTYPE_SURFACE, nullptr);
    const int32_t x = Arg_GetInt32(args, 2), y = Arg_GetInt32(args, 3);
    const int32_t w = Arg_GetInt32(args, 4), h = Arg_GetInt32(args, 5);
    const bool removeBackground = Arg_GetInt32(args, 6) >= 1;
    const bool smooth = Arg_GetInt32(args, 7) > 0;
    if (const std::unique_ptr<CBitmap32> image = SpriteGrabSurface(surface, x, y, w, h)) {
        sprite->AddFrameFromImage(*image, removeBackground, smooth);
        // The new frame may alter the sprite's box, so the instances showing it must work theirs
        // out again. A failed grab skips this, since nothing changed.
        Room_MarkSpriteInstancesBBoxDirty(sprite->index);
    }
}

// Gives -1 for a bad sprite reference, and otherwise 1 or 0 for whether the load succeeded. The
// sprite is passed by index, so game code goes on using the same id for the new image.
void F_SpriteReplace(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_AssignReal(&result, -1.0);
    const CSprite* sprite = SpriteBuiltins_Argument(args, 0);
    if (sprite == nullptr) return;
    SpriteLoadSettings settings;
    settings.frames = Arg_GetInt32(args, 2);
    settings.transparent = Arg_GetInt32(args, 3) > 0;
    settings.smooth = Arg_GetInt32(args, 4) > 0;
    settings.xOrigin = Arg_GetInt32(args, 5);
    settings.yOrigin = Arg_GetInt32(args, 6);
    settings.collisionKind = SPRITE_COLLISION_PRECISE;
    settings.preload = true;
    RValue_AssignReal(&result, Sprite_Replace(sprite->index, Arg_GetString(args, 1), settings) ? 1.0 : 0.0);
}

void F_SpriteSaveStrip(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    const CSprite* sprite = SpriteBuiltins_Argument(args, 0);
    if (sprite == nullptr) return;
    const char* path = Arg_GetString(args, 1);
    // A missing or empty path ends the call quietly, even for a sprite kind that would be reported
    // below.
    if (path == nullptr || *path == '\0') return;
    if (sprite->kind != SPRITE_KIND_BITMAP) {
        Error_Show("sprite_save_strip: not supported for vector sprites");
        return;
    }
    Sprite_SaveStrip(sprite, path);
}

void F_SpriteSave(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    const CSprite* sprite = SpriteBuiltins_Argument(args, 0);
    if (sprite == nullptr) return;
    if (sprite->kind != SPRITE_KIND_BITMAP) {
        Error_Show("sprite_save: not supported for vector sprites");
        return;
    }
    const int32_t frame = Arg_GetInt32(args, 1);
    // The frame number is handed on as read, with no range check at this level.
    Sprite_SaveFrame(sprite, frame, Arg_GetString(args, 2));
}

// Answers -1 when the argument names no sprite, 1 when it was deleted and 0 when Sprite_Delete
// refused. The sprite pointer must not be used after that call.
void F_SpriteDelete(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_AssignReal(&result, -1.0);
    const CSprite* sprite = SpriteBuiltins_Argument(args, 0);
    if (sprite == nullptr) return;
    RValue_AssignReal(&result, Sprite_Delete(sprite->index) ? 1.0 : 0.0);
}

void F_SpriteDuplicate(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const CSprite* sprite = SpriteBuiltins_Argument(args, 0);
    if (sprite == nullptr) {
        RValue_AssignReal(&result, -1.0);
        return;
    }
    // A kind that cannot be copied sets no result.
    if (sprite->kind == SPRITE_KIND_VECTOR) {
        Error_Show("sprite_duplicate: not supported for vector sprites");
        return;
    }
    if (sprite->kind == SPRITE_KIND_SKELETON) {
        Error_Show("sprite_duplicate: not supported for skeleton based sprites");
        return;
    }
    // The result is the plain number Sprite_Duplicate answers, not a typed reference.
    RValue_AssignReal(&result, Sprite_Duplicate(sprite->index));
}

namespace {

// The checks sprite_assign and sprite_merge share, in their order; false after an error.
bool SpritePairAllowed(const CSprite* to, const CSprite* from, const char* verb, const char* missing)
{
    // This has to come first, because building the table below reads the kind of both sprites. A
    // bad id has already been reported by SpriteBuiltins_Argument, so game code gets this line in
    // addition.
    if (to == nullptr || from == nullptr) {
        Error_Show("%s", missing);
        return false;
    }
    // Each row pairs a refusal with the words for its message, and the rows stand in the order
    // they are reported.
    const struct {
        bool refused;
        const char* what;
        const char* which;
    } checks[] = {
        {to->kind == SPRITE_KIND_VECTOR, "vector sprites", "destination sprite is a vector sprite"},
        {from->kind == SPRITE_KIND_VECTOR, "vector sprites", "source sprite is a vector sprite"},
        {to->kind == SPRITE_KIND_SKELETON, "skeleton based sprites", "destination sprite is a skeleton sprite"},
        {from->kind == SPRITE_KIND_SKELETON, "skeleton based sprites", "source sprite is a skeleton sprite"},
    };
    // The first refused row ends the check, so a pair gets one message at most. A vector
    // destination with a skeleton source is reported only as a vector destination.
    for (const auto& check : checks)
        if (check.refused) {
            Error_Show("%s: not supported for %s - %s", verb, check.what, check.which);
            return false;
        }
    return true;
}

}  // namespace

// Looks up both sprites before testing either, so two bad ids are both reported. The copy goes
// from the second argument into the first, and the destination keeps its index.
void F_SpriteAssign(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    const CSprite* to = SpriteBuiltins_Argument(args, 0);
    const CSprite* from = SpriteBuiltins_Argument(args, 1);
    if (!SpritePairAllowed(to, from, "sprite_assign", "Cannot assign to or from non-existing sprite")) return;
    if (!Sprite_AssignIndex(to->index, from->index)) Error_Show("Error assigning a sprite.");
    // Runs after a failed assignment as well, so the instances' boxes are worked out again in
    // either case.
    Room_MarkSpriteInstancesBBoxDirty(to->index);
}

// Adds the second sprite's frames to the first and leaves the second as it is. The instances are
// marked only when AddFromSprite says that it changed the destination.
void F_SpriteMerge(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    CSprite* to = SpriteBuiltins_Argument(args, 0);
    const CSprite* from = SpriteBuiltins_Argument(args, 1);
    if (!SpritePairAllowed(to, from, "sprite_merge", "Cannot merge to or from non-existing sprite")) return;
    if (to->AddFromSprite(*from)) Room_MarkSpriteInstancesBBoxDirty(to->index);
}

void F_SpriteSetAlphaFromSprite(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    CSprite* to = SpriteBuiltins_Argument(args, 0);
    const CSprite* from = SpriteBuiltins_Argument(args, 1);
    // No message is needed here, since the argument lookup has already reported whichever
    // reference was bad.
    if (to == nullptr || from == nullptr) return;
    // Skeleton sprites are turned away by this test as well as vector ones, and both get the same
    // text.
    if (SpriteIsVector(to) || to->kind != SPRITE_KIND_BITMAP) {
        Error_Show(
            "sprite_set_alpha_from_sprite: not supported with vector sprites - sprite to change is a vector "
            "sprite");
        return;
    }
    if (from->kind != SPRITE_KIND_BITMAP) {
        Error_Show(
            "sprite_set_alpha_from_sprite: not supported with vector sprites - sprite to derive transparency "
            "from is a vector sprite");
        return;
    }
    // Reached only with two bitmap sprites: the first is changed, the second is only read.
    to->SetAlphaFromSprite(*from);
}
