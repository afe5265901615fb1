// draw_sprite_general with corner ids switched on, as a game calls it: each
// corner's colour carries the bits its corner number sets, and only the first
// corner has them cleared.
#include <gtest/gtest.h>

#include <vector>

#include "runner/assets/sprite.h"
#include "runner/gfx/texture/texture_page_entry.h"
#include "runner/gfx/texture/texture_pages.h"
#include "tests/draw/shape/shape_test_support.h"

namespace sprite_general_corner_ids_test {

using draw_test::OpenBatch;

// Draws a white 16 x 16 sprite through draw_sprite_general with corner ids switched on and
// compares the four colours that reach the batch. SetUp makes the texture page and a sprite whose
// single frame entry is the fixture's own m_entry, so the sprite has to be freed before the
// fixture goes. Record runs the built-in and hands back the open batch, whose vertices are read in
// corner order. TearDown switches corner ids off first, so the setting does not reach another
// test.
class SpriteGeneralCornerIds : public draw_test::ShapeTest {
protected:
    void SetUp() override
    {
        ShapeTest::SetUp();
        std::vector<uint32_t> page(16 * 16, 0xFFFFFFFFu);
        const int32_t texture = GR_Texture_Create(16, 16, 6, page.data(), 16 * 16 * 4);
        m_entry = TexturePageEntry{0, 0, 16, 16, 0, 0, 16, 16, 16, 16, static_cast<int16_t>(texture)};
        auto* sprite = new CSprite();
        sprite->width = sprite->height = 16;
        sprite->frameCount = 1;
        sprite->fromGameData = true;
        sprite->frameEntries = new TexturePageEntry* [1] { &m_entry };
        sprite->ComputeCullRadius();
        m_sprite = Sprite_Add(sprite);
    }
    void TearDown() override
    {
        Call("shader_enable_corner_id", {0});
        Sprite_FreeAll();
        ShapeTest::TearDown();
    }
    TexturePageEntry m_entry{};
    int32_t m_sprite = -1;
};

TEST_F(SpriteGeneralCornerIds, EachCornerSetsItsBitsAndOnlyTheFirstClearsThem)
{
    struct Case {
        uint32_t colours[4];   // top-left, top-right, bottom-right, bottom-left
        uint32_t expected[4];  // as they reach the batch, alpha 1
    };
    // Corner n puts bit 0 of n into colour bit 0 and bit 1 of n into colour bit 16. Corner 3 sets
    // both, so 0x123456 becomes 0x133457; corner 0 clears both, so 0x010001 becomes 0. Corners 1
    // and 2 keep a bit they were given: 0x010000 at corner 1 comes out as 0x010001.
    const Case cases[] = {
        {{0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF}, {0xFFFEFFFEu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu}},
        {{0x000000, 0x000000, 0x000000, 0x000000}, {0xFF000000u, 0xFF000001u, 0xFF010000u, 0xFF010001u}},
        {{0x010001, 0x010000, 0x000001, 0x123456}, {0xFF000000u, 0xFF010001u, 0xFF010001u, 0xFF133457u}},
    };
    Call("shader_enable_corner_id", {1});
    for (const Case& c : cases) {
        const OpenBatch batch =
            Record("draw_sprite_general", {m_sprite, 0, 0, 0, 16, 16, 20, 20, 1, 1, 0, c.colours[0], c.colours[1],
                                           c.colours[2], c.colours[3], 1});
        ASSERT_EQ(batch.textured.size(), 4u);
        for (int32_t corner = 0; corner < 4; ++corner)
            EXPECT_EQ(batch.textured[static_cast<size_t>(corner)].colour, c.expected[corner])
                << "corner " << corner << " of case " << &c - cases;
    }
}

}  // namespace sprite_general_corner_ids_test
