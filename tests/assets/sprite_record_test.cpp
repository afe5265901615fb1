// The sprite record: defaults, frame lookup, masks from bitmaps and their
// rebuilding, bounding boxes and the box an instance takes.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "runner/assets/sprite.h"
#include "runner/gfx/texture/texture_page_entry.h"
#include "runner/image/bitmap32.h"
#include "runner/instance/instance_bbox.h"
#include "tests/support/runner_fixture.h"

namespace sprite_record_test {

// A run-time sprite whose frames are the given bitmaps, each w x h.
CSprite* BitmapSprite(int32_t w, int32_t h, const std::vector<std::vector<uint32_t>>& frames)
{
    auto* sprite = new CSprite();
    sprite->width = w;
    sprite->height = h;
    sprite->frameCount = static_cast<int32_t>(frames.size());
    sprite->bitmapCount = sprite->frameCount;
    sprite->bitmaps = new CBitmap32*[frames.size()];
    for (size_t i = 0; i < frames.size(); ++i) sprite->bitmaps[i] = new CBitmap32(w, h, frames[i].data());
    sprite->BuildFrameEntries();
    return sprite;
}

bool MaskBit(const uint8_t* mask, int32_t stride, int32_t x, int32_t y)
{
    return (mask[y * stride + x / 8] & (0x80 >> (x % 8))) != 0;
}

TEST(SpriteRecord, StartsEmptyWithItsDefaults)
{
    CSprite sprite;
    EXPECT_EQ(sprite.width, 1);
    EXPECT_EQ(sprite.height, 1);
    EXPECT_EQ(sprite.xOrigin, 0);
    EXPECT_EQ(sprite.frameCount, 0);
    EXPECT_EQ(sprite.playbackSpeed, 30.0f);
    EXPECT_EQ(sprite.playbackSpeedType, 0);
    EXPECT_EQ(sprite.collisionKind, SPRITE_COLLISION_PRECISE);
    EXPECT_EQ(sprite.GetFrameEntry(-1), nullptr);  // no frames
    EXPECT_EQ(sprite.GetMask(0), nullptr);
}

TEST(SpriteRecord, FramesWrapIntoRangeWithMinusOneTheLast)
{
    std::vector<std::vector<uint32_t>> frames(4, std::vector<uint32_t>(4, 0xFF000000u));
    CSprite* sprite = BitmapSprite(2, 2, frames);
    for (const auto& [frame, expected] : std::vector<std::pair<int32_t, int32_t>>{{-1, 3}, {4, 0}, {-5, 3}, {6, 2}})
        EXPECT_EQ(sprite->GetFrameEntry(frame), sprite->frameEntries[expected]) << frame;
    // Clearing drops the frames but keeps the playback settings.
    sprite->playbackSpeed = 12.0f;
    sprite->playbackSpeedType = 1;
    sprite->Clear();
    EXPECT_EQ(sprite->frameEntries, nullptr);
    EXPECT_EQ(sprite->frameCount, 0);
    EXPECT_EQ(sprite->playbackSpeed, 12.0f);
    EXPECT_EQ(sprite->playbackSpeedType, 1);
    delete sprite;
}

TEST(SpriteRecord, MasksFromBitmapsHaveWholeByteRowsWithTheSurplusClear)
{
    // A 10-pixel-wide frame: 2 bytes a row; pixels 10-15 of each row stay clear.
    std::vector<uint32_t> pixels(10 * 3, 0xFF102030u);
    pixels[1] = 0x00FFFFFFu;  // transparent however bright
    CSprite* sprite = BitmapSprite(10, 3, {pixels});
    sprite->CreateMasks();
    ASSERT_EQ(sprite->generatedMaskCount, 1);
    EXPECT_EQ(sprite->generatedMasks[0].size, 6);
    const uint8_t* mask = sprite->GetMask(0);
    EXPECT_EQ(mask[0], 0xBF);
    EXPECT_EQ(mask[1], 0xC0);
    EXPECT_EQ(mask[3], 0xC0);

    // Box collisions and opaque frames get no masks.
    sprite->collisionKind = SPRITE_COLLISION_BOX;
    sprite->CreateMasks();
    EXPECT_EQ(sprite->GetMask(0), nullptr);
    sprite->collisionKind = SPRITE_COLLISION_PRECISE;
    sprite->transparent = false;
    sprite->CreateMasks();
    EXPECT_EQ(sprite->GetMask(0), nullptr);
    delete sprite;
}

TEST(SpriteRecord, FileMasksServeFramesByTheirOwnCount)
{
    static uint8_t masks[5] = {1, 2, 3, 4, 5};  // five 1 x 1 masks, one byte each
    CSprite sprite;
    sprite.frameCount = 5;
    sprite.fileMaskData = masks;
    sprite.fileMaskCount = 5;
    EXPECT_EQ(*sprite.GetMask(7), 3);
    EXPECT_EQ(*sprite.GetMask(-1), 5);
    sprite.separateMasks = false;  // one mask for every frame
    EXPECT_EQ(*sprite.GetMask(3), 1);
    // A refill must never read masks made for the old frames.
    sprite.Clear();
    EXPECT_EQ(sprite.GetMask(0), nullptr);
}

TEST(SpriteRecord, CullRadiusIsTheFarthestCornerRoundedUp)
{
    struct Case {
        int32_t w, h, ox, oy, radius;
    } cases[] = {{10, 10, 0, 0, 15}, {30, 40, 0, 0, 50}, {30, 40, 15, 20, 25}, {1, 1, 5, 5, 8}};
    for (const Case& c : cases) {
        CSprite sprite;
        sprite.width = c.w;
        sprite.height = c.h;
        sprite.xOrigin = c.ox;
        sprite.yOrigin = c.oy;
        sprite.ComputeCullRadius();
        EXPECT_EQ(sprite.cullRadius, c.radius) << c.w << "x" << c.h << " origin " << c.ox << "," << c.oy;
    }
}

// Some set the whole-pixel box option; the reset puts it back.
class SpriteMasks : public test_support::RunnerTest {};

TEST_F(SpriteMasks, RebuiltMasksTakeTheirShapeFromTheBox)
{
    // A 4 x 4 frame with a faint corner pixel and the rest half transparent.
    std::vector<uint32_t> pixels(16, 0x80FFFFFFu);
    pixels[0] = 0x01000000u;
    CSprite* sprite = BitmapSprite(4, 4, {pixels, pixels});
    const float unused[4] = {0, 0, 0, 0};

    // Tolerance 255: no pixel passes, the box collapses, yet the precise mask
    // marks every pixel whose alpha is not zero.
    sprite->CollisionMask(true, SPRITE_BBOX_AUTOMATIC, unused, SPRITE_MASK_PRECISE, 255u << 24);
    EXPECT_EQ(sprite->bboxRight, 0.0f);
    EXPECT_EQ(sprite->bboxBottom, 0.0f);
    EXPECT_EQ(sprite->GetMask(1)[0], 0xF0);
    // Tolerance 1: the faint pixel is left out of the box.
    sprite->CollisionMask(true, SPRITE_BBOX_AUTOMATIC, unused, SPRITE_MASK_PRECISE, 1u << 24);
    EXPECT_EQ(sprite->bboxLeft, 0.0f);
    EXPECT_EQ(sprite->bboxRight, 3.0f);

    // An ellipse over the full-image box (0, 0, 3, 3): the corners stay clear.
    sprite->CollisionMask(true, SPRITE_BBOX_FULL_IMAGE, unused, SPRITE_MASK_ELLIPSE, 0);
    const uint8_t* ellipse = sprite->GetMask(0);
    EXPECT_FALSE(MaskBit(ellipse, 1, 0, 0));
    EXPECT_FALSE(MaskBit(ellipse, 1, 3, 3));
    EXPECT_TRUE(MaskBit(ellipse, 1, 1, 0));
    EXPECT_TRUE(MaskBit(ellipse, 1, 2, 2));

    // A rectangle leaves no masks; a manual box is clamped to the frame.
    const float manual[4] = {-5.0f, 1.0f, 1000.0f, 2.0f};
    sprite->CollisionMask(true, SPRITE_BBOX_MANUAL, manual, SPRITE_MASK_RECTANGLE, 0);
    EXPECT_EQ(sprite->GetMask(0), nullptr);
    EXPECT_EQ(sprite->bboxLeft, 0.0f);
    EXPECT_EQ(sprite->bboxRight, 3.0f);
    EXPECT_EQ(sprite->bboxTop, 1.0f);
    delete sprite;
}

TEST_F(SpriteMasks, SharedMasksMergeEveryFrameIntoTheFirst)
{
    std::vector<uint32_t> left(4, 0), right(4, 0);
    left[0] = 0xFF000000u;   // (0, 0)
    right[3] = 0xFF000000u;  // (1, 1)
    CSprite* sprite = BitmapSprite(2, 2, {left, right});
    const float unused[4] = {0, 0, 0, 0};
    sprite->CollisionMask(false, SPRITE_BBOX_FULL_IMAGE, unused, SPRITE_MASK_PRECISE, 0);
    // The sprite's own flag still picks the mask: frame 1's holds both pixels.
    EXPECT_EQ(sprite->GetMask(0)[0], 0x80);
    EXPECT_EQ(sprite->GetMask(0)[1], 0x00);
    EXPECT_EQ(sprite->GetMask(1)[0], 0x80);
    EXPECT_EQ(sprite->GetMask(1)[1], 0x40);
    sprite->separateMasks = false;
    EXPECT_EQ(sprite->GetMask(1), sprite->GetMask(0));
    delete sprite;
}

TEST_F(SpriteMasks, AutomaticBoxTrimsTheEntriesTheSpriteMade)
{
    std::vector<uint32_t> pixels(16, 0);
    pixels[1 * 4 + 2] = 0xFF000000u;  // (2, 1)
    pixels[2 * 4 + 3] = 0xFF000000u;  // (3, 2)
    std::vector<uint32_t> blank(16, 0);
    CSprite* sprite = BitmapSprite(4, 4, {pixels, blank});
    const float unused[4] = {0, 0, 0, 0};
    const int16_t bareX = sprite->frameEntries[1]->x;
    for (int pass = 0; pass < 2; ++pass) {  // trimming twice trims the same
        sprite->CollisionMask(true, SPRITE_BBOX_AUTOMATIC, unused, SPRITE_MASK_PRECISE, 0);
        const TexturePageEntry& entry = *sprite->frameEntries[0];
        EXPECT_EQ(entry.x, 2);
        EXPECT_EQ(entry.y, 1);
        EXPECT_EQ(entry.xOffset, 2);
        EXPECT_EQ(entry.cropWidth, 2);
        EXPECT_EQ(entry.h, 2);
        // A frame without a visible pixel keeps its place on the page, cropped to one pixel.
        const TexturePageEntry& bare = *sprite->frameEntries[1];
        EXPECT_EQ(bare.x, bareX);
        EXPECT_EQ(bare.w, 4);
        EXPECT_EQ(bare.xOffset, 0);
        EXPECT_EQ(bare.yOffset, 0);
        EXPECT_EQ(bare.cropWidth, 1);
        EXPECT_EQ(bare.cropHeight, 1);
    }
    EXPECT_EQ(sprite->bboxLeft, 2.0f);
    EXPECT_EQ(sprite->bboxBottom, 2.0f);
    delete sprite;
}

TEST_F(SpriteMasks, InstanceBoxFollowsScaleAndTheInclusiveEdgesOption)
{
    CSprite sprite;
    sprite.width = sprite.height = 32;
    sprite.xOrigin = sprite.yOrigin = 16;
    sprite.bboxRight = sprite.bboxBottom = 31.0f;
    struct Case {
        float xscale, yscale;
        bool inclusive;
        float box[4];
    } cases[] = {
        {1.0f, 1.0f, false, {-16, -16, 16, 16}},
        {-2.0f, 1.0f, false, {-32, -16, 32, 16}},
        {-2.0f, 1.0f, true, {-32, -16, 31, 15}},
        {0.5f, -1.0f, false, {-8, -16, 8, 16}},
    };
    for (const Case& c : cases) {
        g_OptionIntegerBoundingBoxes = c.inclusive;
        float out[4];
        sprite.ComputeInstanceBBox(out, c.xscale, c.yscale);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(out[i], c.box[i]) << c.xscale << "," << c.yscale << " side " << i;
    }
}

TEST_F(SpriteMasks, NineSliceInstanceBoxKeepsTheBordersUnstretched)
{
    // 32 x 32 about its centre with 8-pixel borders.
    CSprite sprite;
    sprite.width = sprite.height = 32;
    sprite.xOrigin = sprite.yOrigin = 16;
    auto* slices = new CNineSliceData();
    slices->enabled = true;
    slices->left = slices->top = slices->right = slices->bottom = 8;
    sprite.SetNineSlice(slices);
    struct Case {
        const char* name;
        float bbox[4];
        float xscale, yscale;
        bool inclusive;
        float box[4];
    } cases[] = {
        {"full box", {0, 0, 31, 31}, 2, 1, false, {-32, -16, 32, 16}},
        {"full box, inclusive edges", {0, 0, 31, 31}, 2, 1, true, {-32, -16, 31, 15}},
        {"edges in the borders", {4, 4, 27, 27}, 3, 1, false, {-44, -12, 44, 12}},
        {"edges in the borders, inclusive", {4, 4, 27, 27}, 3, 1, true, {-44, -12, 43, 11}},
        {"an edge in the middle", {16, 0, 31, 31}, 3, 1, false, {0, -16, 48, 16}},
        {"mirrored", {16, 0, 31, 31}, -3, 1, false, {-48, -16, 0, 16}},
        {"squeezed below the borders", {4, 4, 27, 27}, 0.25f, 1, false, {0, -12, 4, 12}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sprite.bboxLeft = c.bbox[0];
        sprite.bboxTop = c.bbox[1];
        sprite.bboxRight = c.bbox[2];
        sprite.bboxBottom = c.bbox[3];
        g_OptionIntegerBoundingBoxes = c.inclusive;
        float out[4];
        sprite.ComputeInstanceBBox(out, c.xscale, c.yscale);
        for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(out[i], c.box[i]) << "side " << i;
    }
}

}  // namespace sprite_record_test
