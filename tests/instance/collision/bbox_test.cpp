/*
 * Checks how an instance's bounding box is worked out and which points, rectangles, ellipses,
 * lines and other instances count as touching it. Most tests build sprites in memory, place an
 * instance at a known position and compare the result with numbers that can be worked by hand. The
 * global whole-pixel option changes both the stored box and the edge rules, so tables that cover
 * both modes set it before each instance is measured. The last fixture loads a small game instead
 * and checks which physics shapes yield a body and what is reported for the others.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "runner/assets/sprite.h"
#include "runner/core/console.h"
#include "runner/core/error/error.h"
#include "runner/core/error/error_exception.h"
#include "runner/core/error/error_settings.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/gamedata/game_data.h"
#include "runner/instance/collision/instance_collision.h"
#include "runner/instance/instance.h"
#include "runner/instance/instance_bbox.h"
#include "runner/instance/motion/instance_motion.h"
#include "runner/instance/object/object_def.h"
#include "runner/physics/physics_world.h"
#include "runner/room/room.h"
#include "runner/shell/game_data_load.h"
#include "tests/support/release_game.h"
#include "tests/support/runner_fixture.h"
#include "tests/support/writer_game.h"
#include "tools/gamedata/game_description.h"

namespace bbox_test {

// PreFree has to come before the free, while the instance is still whole. Both fixtures dispose of
// their instances through here.
void Collect(CInstance* instance)
{
    instance->PreFree();
    OVObjectBase_Free(instance, false);
}

// Edges in the order of i_bbox: left, top, right, bottom. With whole-pixel boxes, right and bottom
// name the last pixel covered; otherwise they lie one past it.
struct Box {
    float left, top, right, bottom;
};

Box BoxOf(const CInstance* instance)
{
    return {instance->i_bbox[0], instance->i_bbox[1], instance->i_bbox[2], instance->i_bbox[3]};
}

// Sprites with a full-frame box and instances of no object showing them.
class Collisions : public test_support::RunnerTest {
protected:
    // Instances go before the sprites they refer to by index.
    void TearDown() override
    {
        for (CInstance* instance : m_instances) Collect(instance);
        Sprite_FreeAll();
    }

    // The sprite's box holds its last pixel, so size 16 gives a right edge of 15. At x = 10 that
    // becomes 26 in a fractional box (10 + 15 + 1) and 25 in a whole-pixel one. The sprite stays
    // in the table until TearDown, and callers keep only its index.
    static int32_t AddSprite(int32_t size, int32_t collisionKind, int32_t originX = 0, int32_t originY = 0,
                             int32_t frames = 1)
    {
        auto* sprite = new CSprite();
        sprite->width = sprite->height = size;
        sprite->bboxRight = sprite->bboxBottom = static_cast<float>(size - 1);
        sprite->xOrigin = originX;
        sprite->yOrigin = originY;
        sprite->collisionKind = collisionKind;
        sprite->frameCount = frames;
        return Sprite_Add(sprite);
    }

    // Ids count up from 300000 by position in the list, so they are unique within a test. The list
    // keeps the pointer for TearDown, so a test must not free the instance itself.
    CInstance* Make(int32_t sprite, float x, float y)
    {
        m_instances.push_back(new CInstance(x, y, 300000 + static_cast<int32_t>(m_instances.size()), -1, false));
        Instance_SetSpriteIndex(m_instances.back(), sprite);
        return m_instances.back();
    }

    std::vector<CInstance*> m_instances;
};

TEST_F(Collisions, TheBoxComesFromTheSpritesBoxOriginScaleAndAngle)
{
    const int32_t plain = AddSprite(16, SPRITE_COLLISION_BOX);
    const int32_t centred = AddSprite(16, SPRITE_COLLISION_BOX, 8, 8);
    // 32 x 32 about its centre, box (4, 4, 27, 27), 8-pixel slices: stretched
    // 3 times across, the box's edges stay 4 pixels inside the frame's.
    const int32_t sliced = AddSprite(32, SPRITE_COLLISION_BOX, 16, 16);
    // Worked for x = 10 and scale 3: the frame spans 10 - 48 = -38 to 58, and the box stays 4
    // inside it, -34 to 54. Plain scaling would stretch the margins too and give -26 to 46.
    CSprite* slices = Sprite_Get(sliced);
    slices->bboxLeft = slices->bboxTop = 4.0f;
    slices->bboxRight = slices->bboxBottom = 27.0f;
    auto* settings = new CNineSliceData();
    settings->enabled = true;
    settings->left = settings->top = settings->right = settings->bottom = 8;
    slices->SetNineSlice(settings);
    // Expected boxes follow from position, origin and scale: with origin 8 and scale 2, left is 10
    // - 8 * 2 = -6 and right is -6 + 16 * 2 = 26. A scale of -1 mirrors about the origin, so 10 to
    // 26 becomes -6 to 10. Turned 45 degrees, a centred 16-pixel square reaches half its diagonal,
    // 8 * 1.41421 = 11.3137. For the sliced sprite, a quarter turn swaps its reach of 44 across
    // and 12 down.
    struct Case {
        const char* name;
        bool wholePixels;
        int32_t sprite;
        float x, y, xscale, yscale, angle;
        Box expected;
    } cases[] = {
        {"16 by 16", false, plain, 10.0f, 20.0f, 1.0f, 1.0f, 0.0f, {10.0f, 20.0f, 26.0f, 36.0f}},
        {"16 by 16, whole pixels", true, plain, 10.0f, 20.0f, 1.0f, 1.0f, 0.0f, {10.0f, 20.0f, 25.0f, 35.0f}},
        {"origin and scale 2", false, centred, 10.0f, 20.0f, 2.0f, 2.0f, 0.0f, {-6.0f, 4.0f, 26.0f, 36.0f}},
        {"mirrored", false, plain, 10.0f, 20.0f, -1.0f, 1.0f, 0.0f, {-6.0f, 20.0f, 10.0f, 36.0f}},
        // 10.5 and 26.5 round to the even neighbours 10 and 26.
        {"halves, whole pixels", true, plain, 10.5f, 20.0f, 1.0f, 1.0f, 0.0f, {10.0f, 20.0f, 25.0f, 35.0f}},
        // A quarter turn counter-clockwise with y down lifts the sprite above its origin.
        {"turned 90", false, plain, 10.0f, 20.0f, 1.0f, 1.0f, 90.0f, {10.0f, 4.0f, 26.0f, 20.0f}},
        {"turned 90, whole pixels", true, plain, 10.0f, 20.0f, 1.0f, 1.0f, 90.0f, {10.0f, 4.0f, 25.0f, 19.0f}},
        {"turned 45 about the centre",
         false,
         centred,
         0.0f,
         0.0f,
         1.0f,
         1.0f,
         45.0f,
         {-11.313708f, -11.313708f, 11.313708f, 11.313708f}},
        {"nine slices", false, sliced, 10.0f, 20.0f, 3.0f, 1.0f, 0.0f, {-34.0f, 8.0f, 54.0f, 32.0f}},
        {"nine slices, whole pixels", true, sliced, 10.0f, 20.0f, 3.0f, 1.0f, 0.0f, {-34.0f, 8.0f, 53.0f, 31.0f}},
        {"nine slices turned 90", false, sliced, 10.0f, 20.0f, 3.0f, 1.0f, 90.0f, {-2.0f, -24.0f, 22.0f, 64.0f}},
        {"nine slices turned 90, whole pixels",
         true,
         sliced,
         10.0f,
         20.0f,
         3.0f,
         1.0f,
         90.0f,
         {-2.0f, -24.0f, 21.0f, 63.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Has to be set before the box is computed, because the option decides whether the stored
        // edges are rounded.
        g_OptionIntegerBoundingBoxes = c.wholePixels;
        CInstance* instance = Make(c.sprite, c.x, c.y);
        // Scale and angle are written straight to the fields, so the box is computed explicitly
        // afterwards.
        instance->i_imagescalex = c.xscale;
        instance->i_imagescaley = c.yscale;
        instance->i_imageangle = c.angle;
        Instance_ComputeBoundingBox(instance, false);
        const Box box = BoxOf(instance);
        // The turned cases go through sine and cosine in floats, so edges are compared with a
        // tolerance and not exactly.
        EXPECT_NEAR(box.left, c.expected.left, 1e-5);
        EXPECT_NEAR(box.top, c.expected.top, 1e-5);
        EXPECT_NEAR(box.right, c.expected.right, 1e-5);
        EXPECT_NEAR(box.bottom, c.expected.bottom, 1e-5);
        // Computing the box must clear the dirty flag, and a box-kind sprite must not be marked as
        // precise, not even when turned.
        EXPECT_EQ(instance->m_Instflags & (INSTANCE_BBOX_DIRTY | INSTANCE_PRECISE_SHAPE), 0u);
    }

    // A per-pixel sprite marks the shape as finer than the box.
    CInstance* precise = Make(AddSprite(16, SPRITE_COLLISION_PRECISE), 0.0f, 0.0f);
    Instance_RefreshBoundingBox(precise, false);
    EXPECT_NE(precise->m_Instflags & INSTANCE_PRECISE_SHAPE, 0u);
}

TEST_F(Collisions, AMaskNamingNoSpriteLeavesNoCollisionShape)
{
    const int32_t sprite = AddSprite(16, SPRITE_COLLISION_BOX);
    const int32_t wideMask = AddSprite(32, SPRITE_COLLISION_BOX);
    const int32_t deleted = AddSprite(16, SPRITE_COLLISION_BOX);
    // The slot stays in the table but empty. The cases below expect different boxes for this index
    // and for the frameless sprite, so they rely on the next sprite not taking over the freed
    // slot.
    Sprite_Delete(deleted);
    const int32_t frameless = AddSprite(16, SPRITE_COLLISION_BOX, 0, 0, 0);
    // Covers -50 to 150 both ways, which contains every instance in the table. A miss against it
    // therefore comes from the missing shape and not from distance.
    CInstance* big = Make(AddSprite(200, SPRITE_COLLISION_BOX), -50.0f, -50.0f);

    // Two kinds of missing shape are told apart. Without a usable sprite the box shrinks to the
    // instance's position, so right is 10. A sprite without frames still gives its 16-pixel box,
    // right 26, yet nothing may collide with it. The 26 holds for fractional boxes.
    struct Case {
        const char* name;
        int32_t sprite, mask;
        bool pointBox;
        float right;
    } cases[] = {
        {"no sprite, no mask", -1, -1, true, 10.0f},
        {"mask past the table", sprite, 40, true, 10.0f},
        {"mask in a deleted slot", sprite, deleted, true, 10.0f},
        {"sprite without frames", frameless, -1, false, 26.0f},
        {"mask without frames", sprite, frameless, false, 26.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CInstance* instance = Make(c.sprite, 10.0f, 20.0f);
        // A mask index other than -1 replaces the sprite even when it names nothing: an instance
        // with a good sprite but mask 40 has no shape, with no fallback to the sprite.
        Instance_SetMaskIndex(instance, c.mask);
        Instance_ComputeBoundingBox(instance, true);
        EXPECT_EQ(instance->i_bbox[2], c.right);
        if (c.pointBox) {
            EXPECT_EQ(instance->i_bbox[0], 10.0f);
            EXPECT_EQ(instance->i_bbox[3], 20.0f);
            EXPECT_EQ(Instance_GetCollisionSprite(instance), nullptr);
        }
        EXPECT_FALSE(Instance_UsesSkeletonMask(instance));
        // The tested point is the instance's own position, which would hit an ordinary box because
        // left and top edges count as inside.
        EXPECT_FALSE(Instance_CollisionPoint(instance, 10.0f, 20.0f, false));
        EXPECT_FALSE(Instance_CollisionRectangle(instance, 0.0f, 0.0f, 40.0f, 40.0f, false));
        EXPECT_FALSE(Instance_CollisionEllipse(instance, 0.0f, 0.0f, 40.0f, 40.0f, false));
        EXPECT_FALSE(Instance_CollisionLine(instance, 0.0f, 20.0f, 40.0f, 20.0f, false));
        // Both orders are tried, since the shapeless instance has to be refused as either
        // argument.
        EXPECT_FALSE(Instance_CollisionInstance(instance, big, true));
        EXPECT_FALSE(Instance_CollisionInstance(big, instance, true));
    }

    // A mask that names a sprite shapes the box in place of the sprite.
    CInstance* masked = Make(sprite, 10.0f, 20.0f);
    Instance_SetMaskIndex(masked, wideMask);
    Instance_RefreshBoundingBox(masked, false);
    // 10 + 32 from the mask; the instance's own sprite would end at 26. The point at x = 41 below
    // is likewise reachable only through the mask.
    EXPECT_EQ(masked->i_bbox[2], 42.0f);
    EXPECT_TRUE(Instance_CollisionPoint(masked, 41.0f, 21.0f, false));
}

TEST_F(Collisions, PointsOnTheRightAndBottomEdgesMissUnlessBoxesAreWholePixels)
{
    const int32_t sprite = AddSprite(16, SPRITE_COLLISION_BOX);
    // The fractional box spans 10 to 26 across and 20 to 36 down, with left and top inside, right
    // and bottom outside. In whole-pixel mode the stored right edge is 25, and the test still
    // accepts anything below 26.
    struct Case {
        bool wholePixels;
        float x, y;
        bool hit;
    } cases[] = {
        {false, 10.0f, 20.0f, true},                                   // left and top edges
        {false, 26.0f, 25.0f, false},                                  // right edge
        {false, 25.999f, 25.0f, true}, {false, 15.0f, 36.0f, false},   // bottom edge
        {false, 9.999f, 25.0f, false}, {true, 25.9999f, 25.0f, true},  // the last whole pixel reaches right + 1
        {true, 26.0f, 25.0f, false},   {true, 15.0f, 35.9999f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.wholePixels << " " << c.x << ", " << c.y);
        g_OptionIntegerBoundingBoxes = c.wholePixels;
        CInstance* instance = Make(sprite, 10.0f, 20.0f);
        EXPECT_EQ(Instance_CollisionPoint(instance, c.x, c.y, false), c.hit);
    }

    CInstance* destroyed = Make(sprite, 10.0f, 20.0f);
    // The point lies well inside the box, so only the flag can cause the miss.
    destroyed->m_Instflags |= INSTANCE_DESTROYED;
    EXPECT_FALSE(Instance_CollisionPoint(destroyed, 15.0f, 25.0f, false));
}

TEST_F(Collisions, PreciseTestsAskTheMaskOnlyForPerPixelSprites)
{
    // A per-pixel sprite whose mask has no solid pixel: only a precise test misses it.
    const int32_t emptyMask = AddSprite(16, SPRITE_COLLISION_PRECISE);
    // One bit per pixel: 2 bytes for each of 16 rows. It is static because the sprite keeps the
    // pointer until TearDown, after the test body has returned.
    static uint8_t clear[2 * 16] = {};
    Sprite_Get(emptyMask)->fileMaskData = clear;
    Sprite_Get(emptyMask)->fileMaskCount = 1;
    CInstance* perPixel = Make(emptyMask, 10.0f, 20.0f);
    CInstance* boxed = Make(AddSprite(16, SPRITE_COLLISION_BOX), 10.0f, 20.0f);
    for (const bool precise : {false, true}) {
        SCOPED_TRACE(precise);
        // Each shape overlaps the box, so the coarse test hits and the precise one, finding no
        // solid pixel, misses. Hence the expected value is simply the opposite of precise.
        EXPECT_EQ(Instance_CollisionPoint(perPixel, 15.0f, 25.0f, precise), !precise);
        EXPECT_EQ(Instance_CollisionRectangle(perPixel, 12.0f, 22.0f, 14.0f, 24.0f, precise), !precise);
        EXPECT_EQ(Instance_CollisionEllipse(perPixel, 12.0f, 22.0f, 18.0f, 28.0f, precise), !precise);
        EXPECT_EQ(Instance_CollisionLine(perPixel, 0.0f, 25.0f, 40.0f, 25.0f, precise), !precise);
        // Asking for precision changes nothing for a box-kind sprite, which has no mask to
        // consult.
        EXPECT_TRUE(Instance_CollisionPoint(boxed, 15.0f, 25.0f, precise));
        EXPECT_TRUE(Instance_CollisionLine(boxed, 0.0f, 25.0f, 40.0f, 25.0f, precise));
    }
    // Instances always test precisely; a sprite without any mask is solid.
    EXPECT_FALSE(Instance_CollisionInstance(perPixel, boxed, true));
    // Per-pixel by kind but given no mask data, in contrast to the sprite above, whose mask exists
    // and is empty.
    CInstance* maskless = Make(AddSprite(16, SPRITE_COLLISION_PRECISE), 10.0f, 20.0f);
    EXPECT_TRUE(Instance_CollisionInstance(maskless, boxed, true));
    EXPECT_TRUE(Instance_CollisionPoint(maskless, 15.0f, 25.0f, true));
}

TEST_F(Collisions, ARectangleOverlapMustSurviveRoundingToWholePixels)
{
    const int32_t sprite = AddSprite(16, SPRITE_COLLISION_BOX);
    // The overlap's two ends are rounded and must differ. From 25.7 to 26 both round to 26, so
    // nothing is left; from 25.4 to 26 gives 25 and 26, one column. On the left side, 10 to 10.3
    // vanishes while 10 to 10.6 reaches 11.
    struct Case {
        bool wholePixels;
        float x1, x2;
        bool hit;
    } cases[] = {
        {false, 25.7f, 40.0f, false},                               // 0.3 px over the right edge rounds away
        {false, 25.4f, 40.0f, true},  {false, 40.0f, 25.4f, true},  // corners in any order
        {false, 0.0f, 10.3f, false},  {false, 0.0f, 10.6f, true},
        {true, 25.7f, 40.0f, true},  // whole pixels: the last column is 25
        {true, 26.0f, 40.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.wholePixels << " " << c.x1 << " to " << c.x2);
        g_OptionIntegerBoundingBoxes = c.wholePixels;
        CInstance* instance = Make(sprite, 10.0f, 20.0f);
        // The rectangle runs from 0 to 40 down, past the instance's 20 to 36 on both sides, so
        // only the x values decide.
        EXPECT_EQ(Instance_CollisionRectangle(instance, c.x1, 0.0f, c.x2, 40.0f, false), c.hit);
    }
}

TEST_F(Collisions, InstancesWhoseBoxesOverlapByLessThanHalfAPixelDoNotMeet)
{
    const int32_t sprite = AddSprite(16, SPRITE_COLLISION_BOX);
    // The first instance spans 10 to 26. The same rounding applies from the left: an instance at
    // -5.7 ends at 10.3, and the shared 0.3 pixel rounds away.
    struct Case {
        bool wholePixels;
        float otherX;
        bool meet;
    } cases[] = {
        {false, 25.7f, false},                         // 0.3 px overlap
        {false, 25.4f, true},  {false, 26.0f, false},  // touching
        {false, -5.7f, false}, {true, 25.0f, true},    // whole pixels sharing column 25
        {true, 25.7f, false},                          // rounds to 26: touching
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.wholePixels << " " << c.otherX);
        g_OptionIntegerBoundingBoxes = c.wholePixels;
        CInstance* a = Make(sprite, 10.0f, 20.0f);
        CInstance* b = Make(sprite, c.otherX, 20.0f);
        // The answer must not depend on which instance asks.
        EXPECT_EQ(Instance_CollisionInstance(a, b, true), c.meet);
        EXPECT_EQ(Instance_CollisionInstance(b, a, true), c.meet);
    }

    CInstance* a = Make(sprite, 10.0f, 20.0f);
    CInstance* b = Make(sprite, 12.0f, 20.0f);
    // An instance fully overlaps itself, so it has to be excluded by identity.
    EXPECT_FALSE(Instance_CollisionInstance(a, a, true));
    // The two share 14 columns, so the miss is due to the flag alone. Checking it on the second
    // argument shows that the other instance's state counts too.
    b->m_Instflags |= INSTANCE_DESTRUCTION_PENDING;
    EXPECT_FALSE(Instance_CollisionInstance(a, b, true));
}

TEST_F(Collisions, RotatedRectanglesMeetOnlyWhereTheTurnedShapesDo)
{
    // Squares turned 45 degrees about their centres: diamonds reaching 11.3 px.
    const int32_t turned = AddSprite(16, SPRITE_COLLISION_ROTATED_BOX, 8, 8);
    const int32_t boxed = AddSprite(16, SPRITE_COLLISION_BOX, 8, 8);
    // Along the diagonal each turned square reaches 8, so two of them meet while their centres are
    // less than 16 apart on that axis. An offset of (20, 20) is 28.3 apart and misses; (10, 10) is
    // 14.1 and meets. At (21, 0) the points face each other and reach 11.3 + 11.3 = 22.6, more
    // than 21.
    struct Case {
        int32_t sprite;
        float otherX, otherY;
        bool meet;
    } cases[] = {
        {turned, 20.0f, 20.0f, false},  // the boxes' corners overlap, the diamonds do not
        {turned, 10.0f, 10.0f, true},
        {turned, 21.0f, 0.0f, true},
        {boxed, 20.0f, 20.0f, true},  // a plain box collides by its turned box's bounds
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sprite << " at " << c.otherX << ", " << c.otherY);
        CInstance* a = Make(c.sprite, 0.0f, 0.0f);
        CInstance* b = Make(c.sprite, c.otherX, c.otherY);
        // Both are turned alike, so the diamonds' sides are parallel and the distances above
        // apply.
        Instance_SetImageAngle(a, 45.0f);
        Instance_SetImageAngle(b, 45.0f);
        EXPECT_EQ(Instance_CollisionInstance(a, b, true), c.meet);
    }

    CInstance* diamond = Make(turned, 100.0f, 100.0f);
    Instance_SetImageAngle(diamond, 45.0f);
    EXPECT_TRUE(Instance_CollisionPoint(diamond, 109.0f, 100.0f, false));
    EXPECT_FALSE(Instance_CollisionPoint(diamond, 107.0f, 107.0f, false));  // inside the box, off the diamond
    // The rectangle's nearest corner is 6 + 6 = 12 away by that sum, just outside; the one
    // starting at 103 is 3 + 3 = 6 away and overlaps.
    EXPECT_FALSE(Instance_CollisionRectangle(diamond, 106.0f, 106.0f, 120.0f, 120.0f, false));
    EXPECT_TRUE(Instance_CollisionRectangle(diamond, 103.0f, 103.0f, 120.0f, 120.0f, false));
    // Every point on this line has coordinates adding up to 215, 15 beyond the centre's 200 and so
    // past the side at 11.3. The next line's sum is 209, only 9 beyond, so it cuts the diamond.
    EXPECT_FALSE(Instance_CollisionLine(diamond, 104.0f, 111.0f, 111.0f, 104.0f, false));
    EXPECT_TRUE(Instance_CollisionLine(diamond, 98.0f, 111.0f, 111.0f, 98.0f, false));
    // A circle of radius 4 about (110, 110) comes within 14.1 - 4 = 10.1 of the centre, short of
    // the side at 8. The next has radius 7 about (107, 107) and comes within 2.9.
    EXPECT_FALSE(Instance_CollisionEllipse(diamond, 106.0f, 106.0f, 114.0f, 114.0f, false));
    EXPECT_TRUE(Instance_CollisionEllipse(diamond, 100.0f, 100.0f, 114.0f, 114.0f, false));
}

TEST(RotatedBox, TouchingCountsAsApart)
{
    // Corners are x, y pairs in order around the box. The touching box shares the whole edge x = 1
    // with this one, and the overlapping box shares a quarter of its area.
    const float unit[8] = {0, 0, 1, 0, 1, 1, 0, 1};
    const float touching[8] = {1, 0, 2, 0, 2, 1, 1, 1};
    const float overlapping[8] = {0.5f, 0.5f, 1.5f, 0.5f, 1.5f, 1.5f, 0.5f, 1.5f};
    EXPECT_FALSE(RotatedBox_Overlaps(unit, touching));
    EXPECT_TRUE(RotatedBox_Overlaps(unit, overlapping));
    EXPECT_TRUE(RotatedBox_ContainsPoint(unit, 0.5f, 0.5f));
    EXPECT_FALSE(RotatedBox_ContainsPoint(unit, 1.0f, 0.5f));
    // Runs along the right edge, which counts as apart just as it does for a point or a box.
    EXPECT_FALSE(RotatedBox_OverlapsLine(unit, 1.0f, -1.0f, 1.0f, 2.0f));
    EXPECT_TRUE(RotatedBox_OverlapsLine(unit, -1.0f, -1.0f, 2.0f, 2.0f));
    EXPECT_TRUE(RotatedBox_OverlapsLine(unit, 0.5f, 0.5f, 0.5f, 0.5f));  // a line of no length inside
    // An ellipse twice as wide as high, centred 1.9 to the right: it reaches the box.
    EXPECT_TRUE(RotatedBox_OverlapsEllipse(unit, 2.9f, 0.5f, 2.0f, 1.0f));
    // The ellipse's left end is 3.0 - 2.0 = 1.0, exactly on the edge, where the one above reaches
    // 0.9.
    EXPECT_FALSE(RotatedBox_OverlapsEllipse(unit, 3.0f, 0.5f, 2.0f, 1.0f));
}

TEST_F(Collisions, EllipsesNarrowerThanAPixelAreRectanglesAndReachCornersByTheirCurve)
{
    const int32_t sprite = AddSprite(16, SPRITE_COLLISION_BOX);
    // The box's top left corner is (10, 20). The ellipse in "off the corner" has centre (6, 11)
    // and radii 6 and 11; the corner gives (4/6)^2 + (9/11)^2 = 1.11, above 1 and so outside. In
    // "round the corner" the sum is (3/7)^2 + (7/13)^2 = 0.47, inside. "Beside the box" reaches x
    // = 12 at y = 26, past the left edge without touching a corner.
    struct Case {
        const char* name;
        float x1, y1, x2, y2;
        bool hit;
    } cases[] = {
        // Both x round to 12: tested as a rectangle, whose overlap rounds away.
        {"12.2 to 12.4", 12.2f, 0.0f, 12.4f, 40.0f, false},
        // 12.5 rounds to the even 12 and 12.6 to 13: a true ellipse, centred over the box.
        {"12.5 to 12.6", 12.5f, 0.0f, 12.6f, 40.0f, true},
        {"off the corner", 0.0f, 0.0f, 12.0f, 22.0f, false},
        {"round the corner", 0.0f, 0.0f, 14.0f, 26.0f, true},
        {"beside the box", 0.0f, 22.0f, 12.0f, 30.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CInstance* instance = Make(sprite, 10.0f, 20.0f);
        EXPECT_EQ(Instance_CollisionEllipse(instance, c.x1, c.y1, c.x2, c.y2, false), c.hit);
    }
    // The corner an ellipse misses is inside its bounding rectangle.
    EXPECT_TRUE(Instance_CollisionRectangle(Make(sprite, 10.0f, 20.0f), 0.0f, 0.0f, 12.0f, 22.0f, false));
}

TEST_F(Collisions, LinesAreClippedToTheBoxColumns)
{
    const int32_t sprite = AddSprite(16, SPRITE_COLLISION_BOX);
    // Height matters only within the box's columns. "Past the top left corner" covers y from 0 to
    // 30 overall, which overlaps the box, but at x = 10 it has already risen to 15, above the top
    // at 20. "Into the top left corner" is at exactly 20 there and hits, as the top edge counts.
    // "Below the box" is at 36.25 when it enters.
    struct Case {
        const char* name;
        float x1, y1, x2, y2;
        bool hit;
    } cases[] = {
        {"across", 0.0f, 25.0f, 40.0f, 25.0f, true},
        {"across, reversed", 40.0f, 25.0f, 0.0f, 25.0f, true},
        {"past the top left corner", 0.0f, 30.0f, 20.0f, 0.0f, false},
        {"into the top left corner", 0.0f, 35.0f, 20.0f, 5.0f, true},
        {"down the left edge", 10.0f, 0.0f, 10.0f, 40.0f, true},
        {"down the right edge", 26.0f, 0.0f, 26.0f, 40.0f, false},
        {"ends short", 0.0f, 25.0f, 9.5f, 25.0f, false},
        {"below the box", 0.0f, 36.0f, 40.0f, 37.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CInstance* instance = Make(sprite, 10.0f, 20.0f);
        EXPECT_EQ(Instance_CollisionLine(instance, c.x1, c.y1, c.x2, c.y2, false), c.hit);
    }
}

// Objects with physics shapes, in a room with a physics world.
class PhysicsBodies : public test_support::RunnerTest {
protected:
    // The values serve as object indices, so they must follow the order in which SetUp adds the
    // objects.
    enum Object : int32_t { BALL, BROKEN_BALL, EMPTY_POLYGON };

    // Loads three objects that differ only in shape data: a circle with two points, a circle with
    // one, and a shape of kind 2 with none. The room and the debug console are then installed as
    // globals, so that code under test finds the room and its messages land in m_debug.
    void SetUp() override
    {
        ErrorSettings_SetHeadless(true);
        gamedata::GameDescription game;
        game.objects.push_back(Physical("obj_ball", 0, {{8.0f, 8.0f}, {8.0f, 0.0f}}));
        game.objects.push_back(Physical("obj_broken", 0, {{8.0f, 8.0f}}));
        game.objects.push_back(Physical("obj_empty", 2, {}));
        ASSERT_TRUE(test_support::LoadWriterGame(game));
        // Confirms that the physics settings survived writing and loading; without them the cases
        // below would prove nothing.
        ASSERT_TRUE(Object_Get(BALL)->m_usesPhysics);

        // Must become sprite 0, the index that Physical gives to every object.
        auto* sprite = new CSprite();
        sprite->frameCount = 1;
        Sprite_Add(sprite);
        m_room = std::make_unique<CRoom>();
        // The room only points at the world, which the fixture holds, so a test can detach and
        // reattach it freely.
        m_room->m_pPhysicsWorld = &m_world;
        g_RunRoom = m_room.get();
        g_DebugConsole = &m_debug;
    }

    void TearDown() override
    {
        // The room's list is copied while the room still exists, because its links cannot be
        // walked once the room or an instance is gone. Then the room goes, then the instances,
        // then the sprites, and last the game data with the objects.
        std::vector<CInstance*> instances;
        for (CInstance* instance = m_room->m_Active.first; instance != nullptr; instance = instance->m_pNext)
            instances.push_back(instance);
        m_room.reset();
        for (CInstance* instance : instances) Collect(instance);
        Sprite_FreeAll();
        test_support::ReleaseGame();
    }

    static gamedata::ObjectDescription Physical(const char* name, int32_t shape,
                                                std::vector<gamedata::PhysicsPointDescription> points)
    {
        gamedata::ObjectDescription object;
        object.name = name;
        object.sprite = 0;
        object.physics.enabled = true;
        object.physics.shape = shape;
        object.physics.points = std::move(points);
        return object;
    }

    // The message the body creation reported; "" when it reported none.
    std::string ReportOf(CInstance* instance, CRoom* room)
    {
        // Makes a reported error arrive as an exception that can be caught here. It is switched
        // off again on both paths, so that errors elsewhere behave as usual.
        g_ErrorsThrow = true;
        std::string message;
        try {
            Instance_CreatePhysicsBody(instance, room);
        } catch (OVQWLException& exception) {
            message = OVQWLException_GetMessage(exception);
            // The catcher has to release the value the exception carries, and only after the
            // message has been taken from it.
            RValue_Release(&exception.value);
        }
        g_ErrorsThrow = false;
        return message;
    }

    CPhysicsWorld m_world;
    std::unique_ptr<CRoom> m_room;
    TErrStreamConsole m_debug;
};

TEST_F(PhysicsBodies, ShapesThatCannotMakeABodyAreReported)
{
    // Shape errors come back as a report, while a polygon without points only writes a debug line.
    // A circle needs equal scales, but 2 against 2.00005 is accepted. The last case repeats the
    // uneven scale without a world and reports nothing, so the world is checked before the shape.
    struct Case {
        int32_t object;
        float xscale, yscale;
        bool withWorld;
        const char* report;
        const char* debugLine;
        bool body;
    } cases[] = {
        {BALL, 2.0f, 3.0f, true,
         "Image scale for physics object using circle collision should not vary across axes: obj_ball\n", "", false},
        {BALL, 2.0f, 2.00005f, true, "", "", true},  // near enough to round
        {BROKEN_BALL, 1.0f, 1.0f, true, "Corrupt shape data for obj_broken\n", "", false},
        {EMPTY_POLYGON, 1.0f, 1.0f, true, "", "Physics data with no vertices found, ignoring\n", false},
        {BALL, 2.0f, 3.0f, false, "", "", false},  // a room without a world makes no bodies
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.object << " scaled " << c.xscale << ", " << c.yscale);
        // The text is compared as a whole, so the previous case's line must go first.
        m_debug.Empty();
        m_room->m_pPhysicsWorld = nullptr;  // the body is made below, not at creation
        CInstance* instance = m_room->CreateInstanceAtDepth(0.0f, 0.0f, 0.0f, c.object);
        // The scale has to be in place before the body is made, because the circle check reads it
        // then.
        instance->i_imagescalex = c.xscale;
        instance->i_imagescaley = c.yscale;
        m_room->m_pPhysicsWorld = c.withWorld ? &m_world : nullptr;
        EXPECT_EQ(ReportOf(instance, m_room.get()), c.report);
        EXPECT_STREQ(m_debug.Text(), c.debugLine);
        EXPECT_EQ(instance->m_pPhysicsObject != nullptr, c.body);
        // Released while the room still points at the world; the next case detaches it.
        if (instance->m_pPhysicsObject != nullptr) Instance_ReleasePhysics(instance);
    }
}

}  // namespace bbox_test
