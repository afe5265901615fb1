// The draw_sprite built-ins and the two entries compiled code calls without
// argument values. Each reads its arguments, resolves the sprite, takes the
// calling instance's image_index for a frame of -1, refuses the sprite kinds
// its form cannot draw and calls one draw operation; the result stays undefined.
#include "runner/draw/sprite/sprite_draw_builtins.h"

#include <cmath>

#include "runner/assets/skeleton_instance.h"
#include "runner/assets/sprite.h"
#include "runner/core/error/error.h"
#include "runner/core/value/conversions.h"
#include "runner/core/value/value.h"
#include "runner/draw/room/room_draw_layers.h"
#include "runner/draw/sprite/sprite_draw.h"
#include "runner/gfx/draw_state.h"
#include "runner/instance/instance.h"
#include "runner/instance/motion/instance_motion.h"
#include "runner/room/room.h"
#include "runner/script/argument_getters.h"
#include "runner/script/builtin_table.h"

namespace {

// The error texts of the shared helpers take the built-in's name from g_pCurrentBuiltin, so one
// helper can report for every form; with no current built-in the text falls back to draw_sprite.
const char* SpriteDrawBuiltinName() { return g_pCurrentBuiltin != nullptr ? g_pCurrentBuiltin->name : "draw_sprite"; }

// The sprite of an index given as a plain number; null after the error.
const CSprite* SpriteDrawByIndex(const RValue* args, int32_t* index = nullptr)
{
    const int32_t read = Arg_GetInt32(args, 0);
    // The index is handed out before the lookup, so it is set even when null is returned.
    // F_DrawSpriteExt needs it afterwards to compare with the instance's own sprite index.
    if (index != nullptr) *index = read;
    const CSprite* sprite = Sprite_Get(read);
    if (sprite == nullptr) Error_Show("Trying to draw non-existing sprite.");
    return sprite;
}

// The sprite of a sprite reference, with the kinds this form refuses; null after the error.
const CSprite* SpriteDrawByRef(const RValue* args, bool refuseVector)
{
    const CSprite* sprite = Sprite_Get(Arg_GetRefInRange(args, 0, REFTYPE_SPRITE, Sprite_Count()));
    if (sprite == nullptr) {
        Error_Show("Trying to draw non-existing sprite.");
        return nullptr;
    }
    // The general, part and pos forms pass true here; the stretched and tiled forms pass false and
    // let vector sprites through. Skeleton sprites are refused below whatever the flag says.
    if (refuseVector && sprite->kind == SPRITE_KIND_VECTOR) {
        Error_Show("%s: not supported for vector sprites", SpriteDrawBuiltinName());
        return nullptr;
    }
    if (sprite->kind == SPRITE_KIND_SKELETON) {
        Error_Show("%s: not supported for skeleton based sprites", SpriteDrawBuiltinName());
        return nullptr;
    }
    return sprite;
}

// A float frame within the epsilon of -1 is the instance's image_index, unrounded.
float SpriteDrawFloatFrame(float frame, const CInstance* self)
{
    // A frame of -1 gives a distance of 0 and is replaced; a frame that is no number fails the
    // comparison and is passed on unchanged. When self is not an instance, -1 also stays as it is
    // and the draw operation has to deal with it.
    if (std::fabs(static_cast<double>(frame) + 1.0) < g_MathEpsilon && Instance_IsInstance(self))
        return self->i_imageindex;
    return frame;
}

// An integer frame of exactly -1 is the instance's image_index, floored.
int32_t SpriteDrawIntFrame(int32_t frame, const CInstance* self)
{
    // The floor comes before the conversion and matters below zero: an image_index of 2.9 gives 2
    // either way, but -0.5 gives -1 where truncation alone would give 0.
    if (frame == -1 && Instance_IsInstance(self)) return Real_TruncateToInt32(std::floor(self->i_imageindex));
    return frame;
}

// For the transformed draw: while it runs, the calling instance is the one
// whose skeleton state a skeleton sprite poses with, when the sprite drawn is
// its own; otherwise no instance is.
class SpriteDrawSkeletonOwner {
public:
    // The previous owner is saved in the initialiser, before the body overwrites the global, so
    // owners can nest and each puts back what it found.
    SpriteDrawSkeletonOwner(CInstance* self, int32_t spriteIndex) : m_outer(CurrentSkeletonInstance)
    {
        const bool own = Instance_IsInstance(self) && self->i_spriteindex == spriteIndex;
        // The global is cleared when the sprite is not the instance's own. Leaving it alone would
        // let a skeleton sprite pose with the state of an outer instance that is still being
        // drawn.
        CurrentSkeletonInstance = own ? self : nullptr;
    }
    ~SpriteDrawSkeletonOwner() { CurrentSkeletonInstance = m_outer; }
    // Copying is ruled out because a copy would restore the global a second time, possibly after
    // another owner had set it.
    SpriteDrawSkeletonOwner(const SpriteDrawSkeletonOwner&) = delete;
    SpriteDrawSkeletonOwner& operator=(const SpriteDrawSkeletonOwner&) = delete;

private:
    // A borrowed pointer, possibly null, kept just to be written back by the destructor.
    CInstance* m_outer;
};

uint32_t SpriteDrawColour(const RValue* args, int32_t index)
{
    // The cast keeps all 32 bits, so -1 becomes 0xFFFFFFFF. Nothing is masked here, unlike in
    // GR_Draw_SpriteExt.
    return static_cast<uint32_t>(Arg_GetInt32(args, index));
}

}  // namespace

void F_DrawSprite(RValue&, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    // The arguments are converted in a fixed order: the frame, the sprite, then the rest from the
    // last to the first. Anything a getter reports therefore comes in that order, and a missing
    // sprite ends the call before the position is read.
    const float frame = SpriteDrawFloatFrame(Arg_GetFloat(args, 1), self);
    const CSprite* sprite = SpriteDrawByIndex(args);
    if (sprite == nullptr) return;
    const float y = Arg_GetFloat(args, 3), x = Arg_GetFloat(args, 2);
    Sprite_DrawSimple(sprite, frame, x, y);
}

void F_DrawSpriteExt(RValue&, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    const float frame = SpriteDrawFloatFrame(Arg_GetFloat(args, 1), self);
    int32_t index = -1;
    const CSprite* sprite = SpriteDrawByIndex(args, &index);
    if (sprite == nullptr) return;
    const float alpha = Arg_GetFloat(args, 8);
    const uint32_t colour = SpriteDrawColour(args, 7);
    const float angle = Arg_GetFloat(args, 6), yscale = Arg_GetFloat(args, 5), xscale = Arg_GetFloat(args, 4);
    const float y = Arg_GetFloat(args, 3), x = Arg_GetFloat(args, 2);
    // The owner has to be a named local: it lives until the function returns and so covers
    // Sprite_Draw. An unnamed temporary would restore the global at the end of its own statement.
    const SpriteDrawSkeletonOwner owner(self, index);
    Sprite_Draw(sprite, frame, x, y, xscale, yscale, angle, colour, alpha);
}

void F_DrawSpriteGeneral(RValue&, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    const int32_t frame = SpriteDrawIntFrame(Arg_GetInt32(args, 1), self);
    const CSprite* sprite = SpriteDrawByRef(args, true);
    if (sprite == nullptr) return;
    // Arguments 2 to 5 are the source rectangle, 6 and 7 the position, 8 and 9 the scale, 10 the
    // angle, 11 to 14 the four colours and 15 the alpha. They are read from the highest index
    // down, one declarator after another, which fixes the order.
    const float alpha = Arg_GetFloat(args, 15);
    const uint32_t c4 = SpriteDrawColour(args, 14), c3 = SpriteDrawColour(args, 13);
    const uint32_t c2 = SpriteDrawColour(args, 12), c1 = SpriteDrawColour(args, 11);
    const float angle = Arg_GetFloat(args, 10), yscale = Arg_GetFloat(args, 9), xscale = Arg_GetFloat(args, 8);
    const float y = Arg_GetFloat(args, 7), x = Arg_GetFloat(args, 6), h = Arg_GetFloat(args, 5);
    const float w = Arg_GetFloat(args, 4), top = Arg_GetFloat(args, 3), left = Arg_GetFloat(args, 2);
    Sprite_DrawGeneral(sprite, frame, left, top, w, h, x, y, xscale, yscale, angle, c1, c2, c3, c4, alpha);
}

void F_DrawSpritePart(RValue&, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    const int32_t frame = SpriteDrawIntFrame(Arg_GetInt32(args, 1), self);
    const CSprite* sprite = SpriteDrawByRef(args, true);
    if (sprite == nullptr) return;
    const float y = Arg_GetFloat(args, 7), x = Arg_GetFloat(args, 6), h = Arg_GetFloat(args, 5);
    const float w = Arg_GetFloat(args, 4), top = Arg_GetFloat(args, 3), left = Arg_GetFloat(args, 2);
    // The short form fixes the scale at 1 and the colour at white, and takes its alpha from the
    // current draw state. The Ext form below takes all of these from its arguments.
    Sprite_DrawPart(sprite, frame, left, top, w, h, x, y, 1.0f, 1.0f, 0xFFFFFF, GR_Draw_GetAlpha());
}

void F_DrawSpritePartExt(RValue&, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    const int32_t frame = SpriteDrawIntFrame(Arg_GetInt32(args, 1), self);
    const CSprite* sprite = SpriteDrawByRef(args, true);
    if (sprite == nullptr) return;
    const float alpha = Arg_GetFloat(args, 11);
    const uint32_t colour = SpriteDrawColour(args, 10);
    const float yscale = Arg_GetFloat(args, 9), xscale = Arg_GetFloat(args, 8);
    const float y = Arg_GetFloat(args, 7), x = Arg_GetFloat(args, 6), h = Arg_GetFloat(args, 5);
    const float w = Arg_GetFloat(args, 4), top = Arg_GetFloat(args, 3), left = Arg_GetFloat(args, 2);
    Sprite_DrawPart(sprite, frame, left, top, w, h, x, y, xscale, yscale, colour, alpha);
}

void F_DrawSpritePos(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    // This form resolves the sprite first and converts the frame last, after the nine floats. The
    // calling instance plays no part, so its parameter is unnamed.
    const CSprite* sprite = SpriteDrawByRef(args, true);
    if (sprite == nullptr) return;
    float values[9];
    // Argument i lands in values[i - 2]: arguments 2 to 9 fill values[0] to values[7], the x and y
    // of the four corners, and argument 10 fills values[8], the alpha.
    for (int32_t i = 10; i >= 2; --i) values[i - 2] = Arg_GetFloat(args, i);
    // -1 here is the last frame, not image_index.
    Sprite_DrawPos(sprite, Arg_GetInt32(args, 1), values[0], values[1], values[2], values[3], values[4], values[5],
                   values[6], values[7], 0xFFFFFFFFu, values[8]);
}

void F_DrawSpriteStretched(RValue&, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    const int32_t frame = SpriteDrawIntFrame(Arg_GetInt32(args, 1), self);
    // False admits vector sprites, which the part and general forms refuse.
    const CSprite* sprite = SpriteDrawByRef(args, false);
    if (sprite == nullptr) return;
    const float h = Arg_GetFloat(args, 5), w = Arg_GetFloat(args, 4), y = Arg_GetFloat(args, 3),
                x = Arg_GetFloat(args, 2);
    Sprite_DrawStretched(sprite, frame, x, y, w, h, 0xFFFFFF, GR_Draw_GetAlpha());
}

void F_DrawSpriteStretchedExt(RValue&, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    const int32_t frame = SpriteDrawIntFrame(Arg_GetInt32(args, 1), self);
    const CSprite* sprite = SpriteDrawByRef(args, false);
    if (sprite == nullptr) return;
    const float alpha = Arg_GetFloat(args, 7);
    const uint32_t colour = SpriteDrawColour(args, 6);
    const float h = Arg_GetFloat(args, 5), w = Arg_GetFloat(args, 4), y = Arg_GetFloat(args, 3),
                x = Arg_GetFloat(args, 2);
    Sprite_DrawStretched(sprite, frame, x, y, w, h, colour, alpha);
}

namespace {

// The tiled forms' first steps: the frame, then the sprite with its kind.
const CSprite* SpriteDrawTiledSprite(CInstance* self, RValue* args, int32_t* frame)
{
    *frame = SpriteDrawIntFrame(Arg_GetInt32(args, 1), self);
    // The frame is stored before the sprite is resolved, so it is written even when null is
    // returned; the callers then leave without using it.
    return SpriteDrawByRef(args, false);
}

void SpriteDrawTiledForm(const CSprite* sprite, int32_t frame, RValue* args, float xscale, float yscale,
                         uint32_t colour, float alpha)
{
    // The position is read here, after the Ext form has read its alpha, colour and scales, so both
    // tiled forms keep the order of highest argument first.
    const float y = Arg_GetFloat(args, 3), x = Arg_GetFloat(args, 2);
    // The sprite repeats on both axes over a region from (0, 0) to the room's width and height.
    // g_RunRoom is dereferenced without a test, so a caller must have checked it first, as both
    // do.
    Sprite_DrawTiled(sprite, frame, x, y, xscale, yscale, true, true, 0.0f, 0.0f,
                     static_cast<float>(g_RunRoom->m_width), static_cast<float>(g_RunRoom->m_height), colour, alpha);
}

}  // namespace

void F_DrawSpriteTiled(RValue&, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    // The room is tested before any argument is read, so without a running room the call does
    // nothing and reports no error, even for a sprite that does not exist.
    if (g_RunRoom == nullptr) return;
    int32_t frame = 0;
    const CSprite* sprite = SpriteDrawTiledSprite(self, args, &frame);
    if (sprite == nullptr) return;
    SpriteDrawTiledForm(sprite, frame, args, 1.0f, 1.0f, 0xFFFFFF, GR_Draw_GetAlpha());
}

void F_DrawSpriteTiledExt(RValue&, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    if (g_RunRoom == nullptr) return;
    int32_t frame = 0;
    const CSprite* sprite = SpriteDrawTiledSprite(self, args, &frame);
    if (sprite == nullptr) return;
    const float alpha = Arg_GetFloat(args, 7);
    const uint32_t colour = SpriteDrawColour(args, 6);
    const float yscale = Arg_GetFloat(args, 5), xscale = Arg_GetFloat(args, 4);
    SpriteDrawTiledForm(sprite, frame, args, xscale, yscale, colour, alpha);
}

void GR_Draw_Sprite(CInstance* self, int32_t spriteIndex, float frame, float x, float y)
{
    const CSprite* sprite = Sprite_Get(spriteIndex);
    if (sprite == nullptr) {
        Error_Show("Unable to render sprite %d\n", spriteIndex);
        return;
    }
    // Any negative frame counts here, -0.5 as well as -1, while the built-ins react to -1 alone.
    // Truncation goes towards zero, so an image_index of -0.5 gives zero and not -1. If self is
    // not an instance, the negative frame is passed on.
    if (frame < 0.0f && Instance_IsInstance(self)) frame = std::trunc(self->i_imageindex);
    Sprite_DrawSimple(sprite, frame, x, y);
}

void GR_Draw_SpriteExt(CInstance* self, int32_t spriteIndex, float frame, float x, float y, float xscale, float yscale,
                       float angle, int32_t colour, float alpha)
{
    const CSprite* sprite = Sprite_Get(spriteIndex);
    if (sprite == nullptr) {
        Error_Show("Unable to render sprite %d\n", spriteIndex);
        return;
    }
    if (frame < 0.0f && Instance_IsInstance(self)) frame = std::trunc(self->i_imageindex);
    const SpriteDrawSkeletonOwner owner(self, spriteIndex);
    // The colour becomes unsigned and loses its top byte: -1 turns into 0xFFFFFF, and 0xFF0000FF
    // into 0x0000FF.
    Sprite_Draw(sprite, frame, x, y, xscale, yscale, angle, static_cast<uint32_t>(colour) & 0xFFFFFFu, alpha);
}

void Instance_DrawSprite(CInstance* instance)
{
    const CSprite* sprite = Sprite_Get(instance->i_spriteindex);
    // An instance without a valid sprite is skipped silently; the built-ins show an error in the
    // same case.
    if (sprite == nullptr) return;
    // The flag selects the simple form, which is handed the same sprite and instance.
    if ((instance->m_Instflags & INSTANCE_SIMPLE_DRAWING) != 0)
        Sprite_DrawForInstanceSimple(sprite, instance);
    else
        Sprite_DrawForInstance(sprite, instance);
}

void Instance_DrawSelf(CInstance* instance)
{
    const CSprite* sprite = Sprite_Get(instance->i_spriteindex);
    if (sprite == nullptr) return;
    // The sum has to be taken before the next line clears the count. With an image index of 1.5
    // and 4 frames wrapped, the frame drawn is 5.5; a second draw_self before more frames wrap
    // gets 1.5. If the sprite was missing, the early return has left the count untouched.
    const float frame = Instance_GetImageIndex(instance) + instance->i_framesWrapped;
    instance->i_framesWrapped = 0.0f;
    // The instance being drawn is also the one whose skeleton state a
    // skeleton sprite poses with.
    CInstance* const outer = g_pDrawingInstance;
    // Both globals are saved so that a draw started while another instance is being drawn gives
    // that one back afterwards. No ownership test is needed, because the sprite was looked up from
    // this instance's own index.
    CInstance* const outerSkeleton = CurrentSkeletonInstance;
    g_pDrawingInstance = instance;
    CurrentSkeletonInstance = instance;
    Sprite_Draw(sprite, frame, instance->i_x, instance->i_y, instance->i_imagescalex, instance->i_imagescaley,
                instance->i_imageangle, instance->i_imageblend, instance->i_imagealpha);
    g_pDrawingInstance = outer;
    CurrentSkeletonInstance = outerSkeleton;
}
