// Per-pixel collisions of placed instances against an L-shaped mask: points,
// shapes and other instances, unscaled, scaled, mirrored and turned.
#include <gtest/gtest.h>

#include <vector>

#include "runner/assets/sprite.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/instance/collision/instance_collision.h"
#include "runner/instance/instance.h"
#include "runner/instance/instance_bbox.h"
#include "runner/instance/motion/instance_motion.h"
#include "tests/support/runner_fixture.h"

namespace sprite_precise_test {

// 8 x 8, solid where x < 2 or y >= 6: an L with an empty top-right 6 x 6.
constexpr uint8_t kLMask[8] = {0xC0, 0xC0, 0xC0, 0xC0, 0xC0, 0xC0, 0xFF, 0xFF};

// Registers an L-shaped sprite and two solid squares before each test and places instances of them
// on request. Instances accumulate until TearDown, which does not disturb the cases because each
// check names the instances it compares.
class PreciseCollision : public test_support::RunnerTest {
protected:
    void SetUp() override
    {
        m_lShape = AddSprite(8, kLMask);
        m_solid2 = AddSprite(2, nullptr);
        m_solid8 = AddSprite(8, nullptr);
    }
    void TearDown() override
    {
        // Instances go before the sprites they were placed with, so none is left referring to a
        // freed sprite.
        for (CInstance* instance : m_instances) {
            instance->PreFree();
            OVObjectBase_Free(instance, false);
        }
        Sprite_FreeAll();
    }

    // A one-frame square sprite colliding per pixel; no mask makes it solid.
    static int32_t AddSprite(int32_t size, const uint8_t* mask)
    {
        auto* sprite = new CSprite();
        sprite->width = sprite->height = size;
        // The box edges are the last pixels inside, not one past them: a size of 8 gives 7.
        sprite->bboxRight = sprite->bboxBottom = static_cast<float>(size - 1);
        sprite->frameCount = 1;
        // The sprite is given the caller's pointer, so the mask has to outlive it; kLMask does,
        // being a namespace-scope constant.
        sprite->fileMaskData = mask;
        sprite->fileMaskCount = mask != nullptr ? 1 : 0;
        return Sprite_Add(sprite);
    }

    CInstance* Place(int32_t sprite, float x, float y, float xscale = 1.0f, float yscale = 1.0f, float angle = 0.0f)
    {
        // The list's size is read before the push, so ids run 400000, 400001 and so on without
        // repeating within a test.
        auto* instance = new CInstance(x, y, 400000 + static_cast<int32_t>(m_instances.size()), -1, false);
        m_instances.push_back(instance);
        Instance_SetSpriteIndex(instance, sprite);
        instance->i_imagescalex = xscale;
        instance->i_imagescaley = yscale;
        instance->i_imageangle = angle;
        // Computed last, once sprite, scale and angle are set, so that the box fits the instance
        // as placed.
        Instance_ComputeBoundingBox(instance, false);
        return instance;
    }

    int32_t m_lShape = -1, m_solid2 = -1, m_solid8 = -1;
    std::vector<CInstance*> m_instances;
};

// The expected frame pixels follow from taking the centre of the screen pixel and undoing the
// placement. Turned 90 at scale 2, point (113, 91) has its centre 13.5 right of and 8.5 above the
// position; halved, that is frame x 4.25 and y 6.75, so pixel (4, 6) in the foot.
TEST_F(PreciseCollision, PointsMeetOnlyTheSolidPixelsOfAPlacedMask)
{
    struct Case {
        const char* placement;
        float xscale, yscale, angle;
        float px, py;
        bool hit;
    } cases[] = {
        {"plain", 1, 1, 0, 100, 100, true},                 // pixel (0, 0)
        {"plain", 1, 1, 0, 105, 101, false},                // (5, 1): the empty corner
        {"plain", 1, 1, 0, 105, 107, true},                 // (5, 7): the foot
        {"plain", 1, 1, 0, 99, 100, false},                 // left of the frame
        {"scaled 2", 2, 2, 0, 110, 103, false},             // (5, 1)
        {"scaled 2", 2, 2, 0, 103, 110, true},              // (1, 5)
        {"scaled 2", 2, 2, 0, 111, 113, true},              // (5, 6)
        {"scaled 2", 2, 2, 0, 111, 105, false},             // (5, 2)
        {"mirrored", -1, 1, 0, 99, 100, true},              // (0, 0) lies left of the position
        {"mirrored", -1, 1, 0, 95, 101, false},             // (4, 1)
        {"mirrored", -1, 1, 0, 95, 107, true},              // (4, 7)
        {"turned 90", 1, 1, 90, 101, 99, true},             // frame x runs up the screen: (0, 1)
        {"turned 90", 1, 1, 90, 101, 95, false},            // (4, 1)
        {"turned 90", 1, 1, 90, 107, 95, true},             // (4, 7)
        {"turned 90, scaled 2", 2, 2, 90, 103, 91, false},  // (4, 1)
        {"turned 90, scaled 2", 2, 2, 90, 113, 91, true},   // (4, 6)
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.placement << " point " << c.px << "," << c.py);
        CInstance* instance = Place(m_lShape, 100, 100, c.xscale, c.yscale, c.angle);
        EXPECT_EQ(Instance_CollisionPoint(instance, c.px, c.py, true), c.hit);
        // A one-way check: a precise hit must also be a box hit. For a precise miss the box may
        // answer either way, since (105, 101) is inside the box but over empty pixels.
        EXPECT_TRUE(Instance_CollisionPoint(instance, c.px, c.py, false) || !c.hit);  // the box alone admits it
    }
}

TEST_F(PreciseCollision, ShapesSampleTheMaskAlongTheirPixels)
{
    CInstance* plain = Place(m_lShape, 100, 100);
    // Frame x runs up the screen and frame y to the right. The rectangle 102-105 by 92-96
    // therefore covers columns 3-7 of rows 2-5, all empty, while one starting at x 106 begins on
    // row 6, the foot.
    CInstance* turned = Place(m_lShape, 100, 100, 1, 1, 90);
    struct Case {
        const char* shape;
        CInstance* instance;
        float x1, y1, x2, y2;
        bool hit;
    } cases[] = {
        {"rectangle in the empty corner", plain, 103, 100, 107, 104, false},
        {"rectangle reaching the foot", plain, 103, 104, 107, 106, true},
        {"line along an empty row", plain, 104, 102, 110, 102, false},
        {"line along the foot", plain, 99, 107, 110, 107, true},
        {"steep line down the empty columns", plain, 104, 95, 105, 105, false},
        {"ellipse in the empty corner", plain, 103, 100, 107, 104, false},
        {"ellipse over the upright", plain, 98, 101, 102, 105, true},
        {"turned: rectangle in the empty corner", turned, 102, 92, 105, 96, false},
        {"turned: rectangle over the foot", turned, 106, 92, 108, 96, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shape);
        // The case's name selects the call: "rectangle" is looked for first, then "line", and
        // anything else is tested as an ellipse. A new case needs the right word in its name.
        const std::string name = c.shape;
        bool hit = false;
        if (name.find("rectangle") != std::string::npos)
            hit = Instance_CollisionRectangle(c.instance, c.x1, c.y1, c.x2, c.y2, true);
        else if (name.find("line") != std::string::npos)
            hit = Instance_CollisionLine(c.instance, c.x1, c.y1, c.x2, c.y2, true);
        else
            hit = Instance_CollisionEllipse(c.instance, c.x1, c.y1, c.x2, c.y2, true);
        EXPECT_EQ(hit, c.hit);
    }
}

TEST_F(PreciseCollision, InstancesMeetWhereBothMasksAreSolid)
{
    struct Case {
        const char* pair;
        bool wholePixels;
        // 0 pairs the L with the 2 x 2 square, 1 pairs two 8 x 8 squares.
        int32_t sprite;
        // With centres, 107.6 misses both ways: the base's last column has its centre at 107.5,
        // and the other's first centre, 108.1, is past the base's edge at 108.
        float x, y, xscale, angle;
        bool hit;
    } cases[] = {
        {"solid square in the empty corner", false, 0, 104, 102, 1, 0, false},
        {"solid square on the foot", false, 0, 104, 105, 1, 0, true},
        {"solid square in the corner, whole pixels", true, 0, 104, 102, 1, 0, false},
        {"solid square on the foot, whole pixels", true, 0, 104, 105, 1, 0, true},
        {"scaled square reaching the upright", false, 0, 101.5f, 101, 2, 0, true},
        {"turned square inside the corner", false, 0, 105, 102, 1, 30, false},
        // Two solid 8 x 8 squares: whole pixels share column 7; centres miss at 7.6.
        {"squares side by side, whole pixels", true, 1, 107, 100, 1, 0, true},
        {"squares one apart, whole pixels", true, 1, 108, 100, 1, 0, false},
        {"squares 7.6 apart, centres", false, 1, 107.6f, 100, 1, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pair);
        // Set before Place, which computes the bounding boxes, so boxes and collision tests run
        // under the same setting.
        g_OptionIntegerBoundingBoxes = c.wholePixels;
        CInstance* base = Place(c.sprite == 0 ? m_lShape : m_solid8, 100, 100);
        CInstance* other = Place(c.sprite == 0 ? m_solid2 : m_solid8, c.x, c.y, c.xscale, c.xscale, c.angle);
        EXPECT_EQ(Instance_CollisionInstance(base, other, true), c.hit);
        // Asked again with the roles swapped, because the answer must not depend on which instance
        // comes first.
        EXPECT_EQ(Instance_CollisionInstance(other, base, true), c.hit);
    }
}

}  // namespace sprite_precise_test
