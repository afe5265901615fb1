// An instance colliding by its skeleton's bounding box against one colliding
// by a sprite's precise mask, asked through place_meeting from either side:
// the boxes overlapping is not enough, a solid mask pixel must lie inside
// the skeleton's polygon.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "runner/assets/skeleton_sprite.h"
#include "runner/bindings/builtin_registry.h"
#include "runner/core/value/conversions.h"
#include "runner/script/builtin_table.h"
#include "runner/skeleton/skeleton_atlas.h"
#include "runner/skeleton/skeleton_types.h"
#include "tests/instance/collision/collision_test_support.h"

namespace skeleton_mask_collision_test {

using collision_test::CollisionFixture;

// A 20 x 20 square about the root.
const char kAtlas[] = "page: p.png\nsize: 8, 8\n";
const char kJson[] = R"({
  "bones": [ { "name": "root" } ],
  "slots": [ { "name": "box", "bone": "root", "attachment": "hitbox" } ],
  "skins": [ { "name": "default", "attachments": { "box": { "hitbox": { "type": "boundingbox", "vertexCount": 4,
      "vertices": [-10, -10, 10, -10, 10, 10, -10, 10] } } } } ]
})";

class SkeletonMaskCollision : public CollisionFixture {
protected:
    void SetUp() override
    {
        CollisionFixture::SetUp();
        Builtin_FreeTable();
        BuiltinRegistry_RegisterGroups();
        const SkelPageHooks saved = g_SkelPageHooks;
        g_SkelPageHooks = SkelPageHooks{};
        auto* skeleton = new CSkeletonSprite();
        ASSERT_TRUE(skeleton->ParseLoaded(kAtlas, sizeof kAtlas - 1, kJson, sizeof kJson - 1, "", nullptr));
        g_SkelPageHooks = saved;
        auto* hero = new CSprite();
        hero->AdoptSkeleton(skeleton);
        hero->collisionKind = SPRITE_COLLISION_SKELETON;
        m_hero = Sprite_Add(hero);
        // 16 x 16, precise: the mask's rows are two bytes, leftmost pixel in the top bit.
        CSprite* rock = collision_test::Sprite16(1, SPRITE_COLLISION_PRECISE);
        rock->fileMaskCount = 1;
        m_rock = Sprite_Add(rock);
    }
    void TearDown() override
    {
        Builtin_FreeTable();
        CollisionFixture::TearDown();
    }

    // Only the columns from `first` to `last` are solid.
    void SolidColumns(int32_t first, int32_t last)
    {
        m_mask.assign(32, 0);
        for (int32_t y = 0; y < 16; ++y)
            for (int32_t x = first; x <= last; ++x)
                m_mask[static_cast<size_t>(y * 2 + x / 8)] |= static_cast<uint8_t>(0x80u >> (x % 8));
        Sprite_Get(m_rock)->fileMaskData = m_mask.data();
    }

    static bool Meets(CInstance* self, const CInstance* other)
    {
        const qwl::Value result = test_support::CallBuiltin(
            "place_meeting", self, {self->i_x, self->i_y, static_cast<double>(other->i_objectindex)});
        return RValue_ToReal(result.get()) != 0.0;
    }

    int32_t m_hero = -1, m_rock = -1;
    std::vector<uint8_t> m_mask;
};

TEST_F(SkeletonMaskCollision, OnlySolidMaskPixelsInsideTheSkeletonsPolygonCount)
{
    // The square spans 90 to 110 across; the rock's top-left corner is at (x, 92).
    CInstance* hero = Create(collision_test::PLAIN, 100.0f, 100.0f);
    Instance_SetSpriteIndex(hero, m_hero);
    CInstance* rock = Create(collision_test::WALL, 0.0f, 92.0f);
    Instance_SetSpriteIndex(rock, m_rock);
    struct Case {
        const char* name;
        int32_t first, last;
        float x;
        bool meets;
    } cases[] = {
        {"its solid left edge inside", 0, 3, 108, true},
        {"only its empty part inside", 12, 15, 100, false},
        {"its solid right edge inside", 12, 15, 96, true},
        {"beside the square", 0, 15, 111, false},
    };
    for (const Case& c : cases) {
        SolidColumns(c.first, c.last);
        Instance_SetPosition(rock, c.x, 92.0f);
        EXPECT_EQ(Meets(hero, rock), c.meets) << c.name;
        EXPECT_EQ(Meets(rock, hero), c.meets) << c.name << ", asked by the rock";
    }
}

}  // namespace skeleton_mask_collision_test
