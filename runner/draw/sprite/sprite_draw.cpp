// Sprite drawing: each operation picks the frame from a frame number, culls
// against the view and hands the frame to the textured-quad routine of its
// form. A routine that cannot draw (page not ready, entry unusable) costs one
// line on the debug console, not an error.
#include "runner/draw/sprite/sprite_draw.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "runner/assets/skeleton_sprite.h"
#include "runner/assets/sprite.h"
#include "runner/core/console.h"
#include "runner/core/error/error.h"
#include "runner/core/profile_marks.h"
#include "runner/draw/skeleton/skeleton_draw.h"
#include "runner/draw/sprite/vector_draw.h"
#include "runner/gfx/batcher/textured_quads.h"
#include "runner/gfx/gfx_builtins_internal.h"
#include "runner/gfx/gr_view.h"
#include "runner/gfx/matrices.h"
#include "runner/gfx/record/draw_record.h"
#include "runner/gfx/texture/texture_page_entry.h"
#include "runner/instance/instance.h"

// Draws sprites whole, stretched, in part, tiled or on four given corners, from explicit values or
// from an instance's fields. Each drawing function first turns away sprites without frames, wraps
// the frame number into range, and then branches on the sprite's kind to vector, skeleton or
// bitmap drawing, as far as that form supports them. Bitmaps go on to nine-slice drawing if it is
// enabled, or to a page entry or plain texture. This flag switches off the bounding-sphere test
// that several of the forms make before drawing. Forms that cannot honour nine-slice settings show
// an error instead of drawing.
bool g_GR_NoCulling = false;

namespace {

// Used by Sprite_DrawGeneral alone; the other forms multiply by pi and then divide by 180, which
// can round differently in the last bit.
constexpr float kSpriteDrawDegToRad = 3.1415927f / 180.0f;
// Shared by the part, general, four-corner and tiled forms, which refuse a nine-slice sprite.
constexpr const char* kSpriteDrawNineSliceError =
    "This function can't be used to draw sprites that have nine-slice drawing enabled";

// A whole frame number wrapped into the frames: one beyond the integers
// wraps as its exact value does, and one that is no number shows frame 0
// (game code can set any value).
int32_t SpriteDrawWrapWhole(float whole, int32_t count)
{
    // Infinity and NaN have no integer value, and converting them to int32_t would be undefined.
    if (!std::isfinite(whole)) return 0;
    // Values of 2^31 and beyond in size are reduced before the cast, which would be undefined for
    // those out of range. With 3 frames, 4294967296 has remainder 1 and gives frame 1. The
    // remainder keeps the sign of the input, so a negative one is left to Sprite_WrapFrame.
    if (!(std::fabs(whole) < 2147483648.0f)) whole = std::fmod(whole, static_cast<float>(count));
    // The count must be above zero; the drawing functions test frameCount before they get here.
    return Sprite_WrapFrame(static_cast<int32_t>(whole), count);
}

// Rule of the float forms of Draw: floored, then wrapped.
int32_t SpriteDrawFloorFrame(float frame, int32_t count) { return SpriteDrawWrapWhole(std::floor(frame), count); }

// Rule of the simple and instance forms: truncated, then wrapped.
int32_t SpriteDrawTruncFrame(float frame, int32_t count) { return SpriteDrawWrapWhole(std::trunc(frame), count); }

// The format must hold exactly one %s. A sprite without a name prints as an empty string, because
// a null pointer for %s is undefined.
void SpriteDrawReport(const char* format, const CSprite& sprite)
{
    g_DebugConsole->Output(format, sprite.name != nullptr ? sprite.name : "");
}

// A skeleton sprite's frame drawn with the current skeleton instance's state
// (none: a pose of its own); a sprite whose skeleton did not load draws nothing.
void SpriteDrawSkeleton(const CSprite& sprite, float frame, float x, float y, float xscale, float yscale, float angle,
                        uint32_t colour, float alpha)
{
    if (sprite.skeleton == nullptr || !sprite.skeleton->IsValid()) return;
    sprite.skeleton->Draw(frame, x, y, xscale, yscale, angle, colour, alpha, &sprite);
}

// The frame through the entry when the sprite has entries, else its page.
bool SpriteDrawFrame(const CSprite& sprite, int32_t frame, float xOrigin, float yOrigin, float x, float y, float xscale,
                     float yscale, float radians, uint32_t colour, float alpha, const char* entryLine,
                     const char* pageLine)
{
    // Entries take precedence over plain textures for the whole sprite: if the entry fails to
    // draw, the frame's texture is not tried. The separate texts let a caller's console line tell
    // which of the two ways failed.
    if (sprite.frameEntries != nullptr) {
        if (GR_TPE_Draw(sprite.GetFrameEntry(frame), xOrigin, yOrigin, x, y, xscale, yscale, radians, colour, alpha))
            return true;
        SpriteDrawReport(entryLine, sprite);
        return false;
    }
    if (GR_Texture_Draw(sprite.GetFrameTexture(frame), xOrigin, yOrigin, x, y, xscale, yscale, radians, colour, alpha))
        return true;
    SpriteDrawReport(pageLine, sprite);
    return false;
}

}  // namespace

// Wraps x into the range from 0 up to but not including y. A y of zero or less returns x
// unchanged, which also keeps fmod from dividing by zero.
float GR_WrapFloat(float x, float y)
{
    if (y <= 0.0f || (x >= 0.0f && x < y)) return x;
    // The inner fmod keeps the sign of x, adding y makes it positive, and the outer one folds the
    // sum back. For y = 4, -1 becomes 3 and stays 3, while 9 becomes 1, then 5, then 1 again.
    return std::fmod(std::fmod(x, y) + y, y);
}

// Gives other code the same frame choice that the instance forms make, so 2.9 over 4 frames is
// frame 2. The count must be above zero.
int32_t Sprite_InstanceFrame(float imageIndex, int32_t count) { return SpriteDrawTruncFrame(imageIndex, count); }

// Tests a bounding sphere, given in the coordinates of the current world matrix, against the six
// frustum planes. The centre is moved into world space, with the translation in elements 12 to 14,
// and the radius is scaled to match. The answer errs towards visible: a sphere near a corner can
// lie outside the view and still not be wholly behind any single plane.
bool Sprite_IsVisible(float x, float y, float z, float radius)
{
    const float* world = Graphics::WorldMatrix();
    const float scale = Graphics::WorldScale();
    const float px = x * world[0] + y * world[4] + z * world[8] + world[12];
    const float py = x * world[1] + y * world[5] + z * world[9] + world[13];
    const float pz = x * world[2] + y * world[6] + z * world[10] + world[14];
    const float(*planes)[4] = GR_GetFrustumPlanes();
    // The sum is the signed distance to the plane, positive on the inner side, which needs plane
    // normals of length 1. At world scale 2 and radius 16 the sphere is rejected below -32; one
    // that just touches the plane at -32 is kept.
    for (int i = 0; i < 6; ++i)
        if (planes[i][0] * px + planes[i][1] * py + planes[i][2] * pz + planes[i][3] < -(scale * radius)) return false;
    return true;
}

// The full form, with scale, rotation, colour and alpha. The angle is in degrees and stays so for
// the vector, skeleton and nine-slice routines; only the plain bitmap path converts it to radians.
// The sprite pointer is used without a test, so it must not be null.
void Sprite_Draw(const CSprite* sprite, float frame, float x, float y, float xscale, float yscale, float angle,
                 uint32_t colour, float alpha)
{
    // For a sprite with a sequence, a negative frame draws nothing; for others it wraps like any
    // other number.
    if (sprite->frameCount <= 0 || (sprite->hasSequence && frame < 0.0f)) return;
    ProfileBlockScope mark(PROFILE_BLOCK_SPRITE_DRAW);
    // Floored, so -0.5 goes into the wrap as -1, whereas Sprite_DrawSimple truncates it to 0.
    const int32_t index = SpriteDrawFloorFrame(frame, sprite->frameCount);
    // Recording comes before the cull, so a draw that is then rejected as out of view is still in
    // the record.
    if (g_DrawRecordOn) {
        DrawRecord record;
        record.kind = DRAW_RECORD_SPRITE;
        record.p[0] = x;
        record.p[1] = y;
        record.p[2] = xscale;
        record.p[3] = yscale;
        record.p[4] = angle;
        // One colour fills all the corners. Its top byte is dropped, as alpha has a field of its
        // own.
        for (uint32_t& corner : record.colour) corner = colour & 0xFFFFFFu;
        record.alpha = alpha;
        record.sprite = sprite->index;
        record.frame = index;
        const TexturePageEntry* entry = sprite->frameEntries != nullptr ? sprite->GetFrameEntry(index) : nullptr;
        // The same choice of texture that the bitmap path makes, falling back to the frame's
        // texture when there is no entry.
        record.texture = entry != nullptr ? entry->texture : sprite->GetFrameTexture(index);
        DrawRecord_Add(std::move(record));
    }
    if (!g_GR_NoCulling && sprite->kind != SPRITE_KIND_SKELETON) {
        // The larger scale sizes the sphere so that it covers the sprite at any rotation. Mirrored
        // sprites have negative scales, hence the absolute values: a cull radius of 40 with scales
        // -2 and 1 gives 80.
        const float radius = static_cast<float>(sprite->cullRadius) * std::max(std::fabs(xscale), std::fabs(yscale));
        if (!Sprite_IsVisible(x, y, g_GR_Depth, radius)) return;
    }
    if (sprite->kind == SPRITE_KIND_VECTOR) {
        Sprite_DrawVector(*sprite, index, static_cast<float>(sprite->xOrigin), static_cast<float>(sprite->yOrigin), x, y,
                          xscale, yscale, angle, colour, alpha);
        return;
    }
    if (sprite->kind == SPRITE_KIND_SKELETON) {
        // The skeleton gets the frame as passed in, neither floored nor wrapped, so its fraction
        // survives.
        SpriteDrawSkeleton(*sprite, frame, x, y, xscale, yscale, angle, colour, alpha);
        return;
    }
    if (sprite->NineSliceOn()) {
        // Nine-slice drawing wants a target size instead of scales: a width of 64 at scale 1.5
        // asks for 96. The last argument is true in the forms that place a sprite by its origin
        // and false in Sprite_DrawStretched.
        Sprite_DrawNineSlice(sprite, x, y, static_cast<float>(sprite->width) * xscale,
                             static_cast<float>(sprite->height) * yscale, angle, colour, alpha, index, true);
        return;
    }
    SpriteDrawFrame(*sprite, index, static_cast<float>(sprite->xOrigin), static_cast<float>(sprite->yOrigin), x, y,
                    xscale, yscale, angle * 3.1415927f / 180.0f, colour, alpha, "Error attempting to draw sprite %s\n",
                    "Error attempting to draw sprite %s\n");
}

// Takes position, scale, angle, blend and alpha from the instance. Unlike Sprite_Draw it adds
// nothing to the draw record and has no special case for negative frames of sequence sprites,
// which wrap here.
void Sprite_DrawForInstance(const CSprite* sprite, CInstance* instance)
{
    if (sprite->frameCount <= 0) return;
    ProfileBlockScope mark(PROFILE_BLOCK_SPRITE_DRAW);
    // Handled ahead of the frame choice and the cull, so a skeleton sprite is not tested against
    // the view here and the instance is passed on whole.
    if (sprite->kind == SPRITE_KIND_SKELETON) {
        Sprite_DrawSkeletonForInstance(sprite, instance, false);
        return;
    }
    const int32_t index = SpriteDrawTruncFrame(instance->i_imageindex, sprite->frameCount);
    if (!g_GR_NoCulling) {
        const float radius = static_cast<float>(sprite->cullRadius) *
                             std::max(std::fabs(instance->i_imagescalex), std::fabs(instance->i_imagescaley));
        if (!Sprite_IsVisible(instance->i_x, instance->i_y, g_GR_Depth, radius)) return;
    }
    if (sprite->kind == SPRITE_KIND_VECTOR) {
        Sprite_DrawVector(*sprite, index, static_cast<float>(sprite->xOrigin), static_cast<float>(sprite->yOrigin),
                          instance->i_x, instance->i_y, instance->i_imagescalex, instance->i_imagescaley,
                          instance->i_imageangle, instance->i_imageblend, instance->i_imagealpha);
        return;
    }
    // Any other kind draws nothing, while in Sprite_Draw it would fall through to the bitmap path.
    if (sprite->kind != SPRITE_KIND_BITMAP) return;
    const uint32_t colour = instance->i_imageblend;
    if (sprite->NineSliceOn()) {
        Sprite_DrawNineSlice(sprite, instance->i_x, instance->i_y,
                             static_cast<float>(sprite->width) * instance->i_imagescalex,
                             static_cast<float>(sprite->height) * instance->i_imagescaley, instance->i_imageangle,
                             colour, instance->i_imagealpha, index, true);
        return;
    }
    SpriteDrawFrame(*sprite, index, static_cast<float>(sprite->xOrigin), static_cast<float>(sprite->yOrigin),
                    instance->i_x, instance->i_y, instance->i_imagescalex, instance->i_imagescaley,
                    instance->i_imageangle * 3.1415927f / 180.0f, colour, instance->i_imagealpha,
                    "Error attempting to draw sprite (3) %s\n", "Error attempting to draw sprite (4) %s\n");
}

// Draws at natural size without rotation or tint. Frames are truncated, as for instances, not
// floored as in Sprite_Draw.
void Sprite_DrawSimple(const CSprite* sprite, float frame, float x, float y)
{
    // The marker counts calls that end up drawing nothing too.
    ProfileBlockScope mark(PROFILE_BLOCK_SPRITE_DRAW_SIMPLE);
    if (sprite->frameCount <= 0 || (sprite->hasSequence && frame < 0.0f)) return;
    const int32_t index = SpriteDrawTruncFrame(frame, sprite->frameCount);
    // The cull radius is used as it stands, because this form has no scale.
    if (!g_GR_NoCulling && sprite->kind != SPRITE_KIND_SKELETON &&
        !Sprite_IsVisible(x, y, g_GR_Depth, static_cast<float>(sprite->cullRadius)))
        return;
    if (sprite->kind == SPRITE_KIND_VECTOR) {
        Sprite_DrawVector(*sprite, index, static_cast<float>(sprite->xOrigin), static_cast<float>(sprite->yOrigin), x, y,
                          1.0f, 1.0f, 0.0f, 0xFFFFFFu, 1.0f);
        return;
    }
    if (sprite->kind == SPRITE_KIND_SKELETON) {
        SpriteDrawSkeleton(*sprite, frame, x, y, 1.0f, 1.0f, 0.0f, 0xFFFFFFFFu, 1.0f);
        return;
    }
    if (sprite->NineSliceOn()) {
        Sprite_DrawNineSlice(sprite, x, y, static_cast<float>(sprite->width), static_cast<float>(sprite->height), 0.0f,
                             0xFFFFFFFFu, 1.0f, index, true);
        return;
    }
    // The simple quad routines take the top-left corner and no origin, so the origin is subtracted
    // here: x = 100 with an origin of 16 starts at 84.
    const float left = x - static_cast<float>(sprite->xOrigin), top = y - static_cast<float>(sprite->yOrigin);
    if (sprite->frameEntries != nullptr) {
        if (!GR_TPE_DrawSimple(sprite->GetFrameEntry(index), left, top))
            SpriteDrawReport("Error attempting to draw sprite (7) %s\n", *sprite);
    } else if (!GR_Texture_DrawSimple(sprite->GetFrameTexture(index), left, top)) {
        SpriteDrawReport("Error attempting to draw sprite (6) %s\n", *sprite);
    }
}

// Uses only the position and image index of an instance for vector and bitmap sprites; its scale,
// angle, blend and alpha have no effect on them.
void Sprite_DrawForInstanceSimple(const CSprite* sprite, CInstance* instance)
{
    ProfileBlockScope mark(PROFILE_BLOCK_SPRITE_DRAW_SIMPLE);
    if (!g_GR_NoCulling && sprite->kind != SPRITE_KIND_SKELETON &&
        !Sprite_IsVisible(instance->i_x, instance->i_y, g_GR_Depth, static_cast<float>(sprite->cullRadius)))
        return;
    // Must stay ahead of the frame choice below, since wrapping needs a count above zero. The cull
    // before it does not use the count.
    if (sprite->frameCount <= 0) return;
    if (sprite->kind == SPRITE_KIND_SKELETON) {
        Sprite_DrawSkeletonForInstance(sprite, instance, true);
        return;
    }
    const int32_t index = SpriteDrawTruncFrame(instance->i_imageindex, sprite->frameCount);
    if (sprite->kind == SPRITE_KIND_VECTOR) {
        Sprite_DrawVector(*sprite, index, static_cast<float>(sprite->xOrigin), static_cast<float>(sprite->yOrigin),
                          instance->i_x, instance->i_y, 1.0f, 1.0f, 0.0f, 0xFFFFFFu, 1.0f);
        return;
    }
    if (sprite->kind != SPRITE_KIND_BITMAP) return;
    if (sprite->NineSliceOn()) {
        // Here the image index is wrapped as a float and only then truncated. Over 4 frames, -0.5
        // becomes 3.5 and shows frame 3, while the index computed above, which the other paths
        // use, would be 0.
        const float wrapped = GR_WrapFloat(instance->i_imageindex, static_cast<float>(sprite->frameCount));
        Sprite_DrawNineSlice(sprite, instance->i_x, instance->i_y, static_cast<float>(sprite->width),
                             static_cast<float>(sprite->height), 0.0f, 0xFFFFFFFFu, 1.0f,
                             SpriteDrawTruncFrame(wrapped, sprite->frameCount), true);
        return;
    }
    const float left = instance->i_x - static_cast<float>(sprite->xOrigin),
                top = instance->i_y - static_cast<float>(sprite->yOrigin);
    if (sprite->frameEntries != nullptr) {
        if (!GR_TPE_DrawSimple(sprite->GetFrameEntry(index), left, top))
            SpriteDrawReport("Error attempting to draw sprite (9) %s\n", *sprite);
    } else if (!GR_Texture_DrawSimple(sprite->GetFrameTexture(index), left, top)) {
        SpriteDrawReport("Error attempting to draw sprite (8) %s\n", *sprite);
    }
}

// Fits the whole sprite into a rectangle with its top-left corner at x, y, ignoring the sprite's
// origin. No view test is made.
void Sprite_DrawStretched(const CSprite* sprite, int32_t frame, float x, float y, float w, float h, uint32_t colour,
                          float alpha)
{
    // The sprite's width and height are divisors further down, so zero must be turned away here. A
    // negative target size draws nothing, which means this form cannot mirror.
    if (sprite->frameCount <= 0 || w <= 0.0f || h <= 0.0f || sprite->width <= 0 || sprite->height <= 0 ||
        (sprite->hasSequence && frame < 0))
        return;
    const int32_t index = Sprite_WrapFrame(frame, sprite->frameCount);
    // The size becomes a scale: a 64 wide sprite stretched to 200 is drawn at 3.125. The zero
    // origin keeps x, y at the corner.
    if (sprite->kind == SPRITE_KIND_VECTOR) {
        Sprite_DrawVector(*sprite, index, 0.0f, 0.0f, x, y, w / static_cast<float>(sprite->width),
                          h / static_cast<float>(sprite->height), 0.0f, colour, alpha);
        return;
    }
    // Skeleton sprites end here without drawing and without a console line.
    if (sprite->kind != SPRITE_KIND_BITMAP) return;
    if (sprite->NineSliceOn()) {
        // The target size goes in directly, with no scale worked out, and the last argument is
        // false because x, y is the corner and not the origin.
        Sprite_DrawNineSlice(sprite, x, y, w, h, 0.0f, colour, alpha, index, false);
        return;
    }
    SpriteDrawFrame(*sprite, index, 0.0f, 0.0f, x, y, w / static_cast<float>(sprite->width),
                    h / static_cast<float>(sprite->height), 0.0f, colour, alpha,
                    "Error attempting to draw sprite (10) %s\n", "Error attempting to draw sprite (11) %s\n");
}

// Draws a rectangle cut out of a bitmap frame, without rotation. The sprite's origin plays no
// part, and other kinds of sprite are skipped silently.
void Sprite_DrawPart(const CSprite* sprite, int32_t frame, float left, float top, float w, float h, float x, float y,
                     float xscale, float yscale, uint32_t colour, float alpha)
{
    if (sprite->frameCount <= 0 || (sprite->hasSequence && frame < 0) || sprite->kind != SPRITE_KIND_BITMAP) return;
    const int32_t index = Sprite_WrapFrame(frame, sprite->frameCount);
    // Tested before either quad routine is called, so a nine-slice sprite raises the error and
    // nothing is drawn.
    if (sprite->NineSliceOn()) {
        Error_Show("%s", kSpriteDrawNineSliceError);
        return;
    }
    if (sprite->frameEntries != nullptr) {
        if (!GR_TPE_DrawPart(sprite->GetFrameEntry(index), left, top, w, h, x, y, xscale, yscale, 0.0f, colour, alpha))
            SpriteDrawReport("Error attempting to draw sprite (12) %s\n", *sprite);
    } else if (!GR_Texture_DrawPart(sprite->GetFrameTexture(index), left, top, w, h, x, y, xscale, yscale, 0.0f, colour,
                                    alpha)) {
        SpriteDrawReport("Error attempting to draw sprite (13) %s\n", *sprite);
    }
}

// Draws a cut-out rectangle with scale, rotation and four separate colours. Only bitmap sprites
// are accepted, and the rectangle is tested against the view by its own size, not by the sprite's
// cull radius.
void Sprite_DrawGeneral(const CSprite* sprite, int32_t frame, float left, float top, float w, float h, float x, float y,
                        float xscale, float yscale, float angle, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4,
                        float alpha)
{
    if (sprite->frameCount <= 0 || (sprite->hasSequence && frame < 0) || sprite->kind != SPRITE_KIND_BITMAP) return;
    const int32_t index = Sprite_WrapFrame(frame, sprite->frameCount);
    if (!g_GR_NoCulling) {
        // The drawn rectangle turns about its top-left corner.
        const auto r = static_cast<float>(static_cast<double>(angle) * 3.141592653589793 / 180.0);
        const float c = std::cos(r), s = std::sin(r);
        const float dw = w * xscale, dh = h * yscale;
        // Finds the centre of the turned rectangle by rotating half its size about x, y. A drawn
        // size of 30 by 40 has its centre at x + 15, y + 20 for angle 0, and at x + 20, y - 15 for
        // 90 degrees.
        const float cx = x + 0.5f * (dw * c + dh * s), cy = y + 0.5f * (dh * c - dw * s);
        // Half the diagonal reaches every corner from the centre, whatever the angle: 30 by 40
        // gives 25. Squaring makes the sign of a mirrored size irrelevant.
        if (!Sprite_IsVisible(cx, cy, g_GR_Depth, 0.5f * std::sqrt(dw * dw + dh * dh))) return;
    }
    // Comes after the cull, so a nine-slice sprite that is out of view returns without showing the
    // error.
    if (sprite->NineSliceOn()) {
        Error_Show("%s", kSpriteDrawNineSliceError);
        return;
    }
    const float radians = angle * kSpriteDrawDegToRad;
    if (sprite->frameEntries != nullptr) {
        if (!GR_TPE_DrawGeneral(sprite->GetFrameEntry(index), left, top, w, h, x, y, xscale, yscale, radians, c1, c2,
                                c3, c4, alpha))
            SpriteDrawReport("Error attempting to draw sprite (14) %s\n", *sprite);
    } else if (!GR_Texture_DrawGeneral(sprite->GetFrameTexture(index), left, top, w, h, x, y, xscale, yscale, radians,
                                       c1, c2, c3, c4, alpha)) {
        SpriteDrawReport("Error attempting to draw sprite (15) %s\n", *sprite);
    }
}

// Puts the frame on four freely given corners, so neither origin nor scale is involved. No view
// test is made.
void Sprite_DrawPos(const CSprite* sprite, int32_t frame, float x1, float y1, float x2, float y2, float x3, float y3,
                    float x4, float y4, uint32_t colour, float alpha)
{
    if (sprite->frameCount <= 0 || (sprite->hasSequence && frame < 0)) return;
    const int32_t index = Sprite_WrapFrame(frame, sprite->frameCount);
    if (sprite->NineSliceOn()) {
        Error_Show("%s", kSpriteDrawNineSliceError);
        return;
    }
    // This form works through page entries only; a sprite without them draws nothing and leaves no
    // console line.
    if (sprite->frameEntries == nullptr) return;
    if (!GR_TPE_DrawPos(sprite->GetFrameEntry(index), x1, y1, x2, y2, x3, y3, x4, y4, colour, alpha))
        SpriteDrawReport("Error attempting to draw sprite (5) %s\n", *sprite);
}

// Repeats the frame along one or both axes, with the region passed on to the tiling routine. No
// view test is made here on x, y.
void Sprite_DrawTiled(const CSprite* sprite, int32_t frame, float x, float y, float xscale, float yscale, bool tileX,
                      bool tileY, float regionLeft, float regionTop, float regionWidth, float regionHeight,
                      uint32_t colour, float alpha)
{
    if (sprite->frameCount <= 0 || (sprite->hasSequence && frame < 0)) return;
    const int32_t index = Sprite_WrapFrame(frame, sprite->frameCount);
    // Vector sprites have a tiling routine of their own, which takes the sprite itself and so is
    // not handed the origin separately.
    if (sprite->kind == SPRITE_KIND_VECTOR) {
        Sprite_DrawVectorTiled(*sprite, index, x, y, xscale, yscale, tileX, tileY, regionLeft, regionTop, regionWidth,
                               regionHeight, colour, alpha);
        return;
    }
    if (sprite->kind != SPRITE_KIND_BITMAP) return;
    if (sprite->NineSliceOn()) {
        Error_Show("%s", kSpriteDrawNineSliceError);
        return;
    }
    // The origin goes to the tiling routine as a separate value; x and y are left as they came,
    // unlike in Sprite_DrawSimple.
    const auto ox = static_cast<float>(sprite->xOrigin), oy = static_cast<float>(sprite->yOrigin);
    if (sprite->frameEntries != nullptr) {
        if (!GR_TPE_DrawTiled(sprite->GetFrameEntry(index), ox, oy, x, y, xscale, yscale, tileX, tileY, regionLeft,
                              regionTop, regionWidth, regionHeight, colour, alpha))
            SpriteDrawReport("Error attempting to draw sprite (16) %s\n", *sprite);
    } else if (!GR_Texture_DrawTiled(sprite->GetFrameTexture(index), ox, oy, x, y, xscale, yscale, tileX, tileY,
                                     regionLeft, regionTop, regionWidth, regionHeight, colour, alpha)) {
        SpriteDrawReport("Error attempting to draw sprite (17) %s\n", *sprite);
    }
}
