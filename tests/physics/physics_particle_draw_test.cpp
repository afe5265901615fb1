// Particles drawn with a sprite frame: which particles the type mask and
// category let through, their quads and colours, and batches that stay
// within the batcher's largest request however many particles match.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "runner/assets/sprite.h"
#include "runner/gfx/batcher/batcher.h"
#include "runner/gfx/texture/texture_load_manager.h"
#include "runner/gfx/texture/texture_pages.h"
#include "runner/image/bitmap32.h"
#include "runner/physics/physics_world.h"
#include "tests/support/gfx_test_support.h"

namespace physics_particle_draw_test {

// Draws particles through the batcher on a null device and reads the vertices straight from batch
// memory. The set-up builds a 4 by 4 sprite, takes its frame entry and texture, and makes a world.
// Drawn brackets a draw call with two empty requests for the same texture, so the vertices between
// the two pointers are those of that call. The tests then compare positions, colours and the
// number of batcher requests.
class PhysicsParticleDraw : public GraphicsTest {
protected:
    void SetUp() override
    {
        GraphicsTest::SetUp();
        // The device has to run before the sprite can create its textures.
        Start(RenderDeviceKind::Null, 64, 48);
        m_sprite = std::make_unique<CSprite>();
        m_sprite->width = m_sprite->height = 4;
        m_sprite->xOrigin = 2;
        m_sprite->yOrigin = 1;
        m_sprite->frameCount = m_sprite->bitmapCount = 1;
        // The array and its bitmap are handed to the sprite as raw pointers; nothing in this class
        // deletes them.
        m_sprite->bitmaps = new CBitmap32*[1];
        const std::vector<uint32_t> pixels(16, 0xFFFFFFFFu);
        m_sprite->bitmaps[0] = new CBitmap32(4, 4, pixels.data());
        // The order matters: textures are made from the bitmaps, the entries are built after them,
        // and only then can an entry be fetched.
        m_sprite->CreateTextures(true);
        m_sprite->BuildFrameEntries();
        m_entry = m_sprite->GetFrameEntry(0);
        ASSERT_NE(m_entry, nullptr);
        TexturePage* page = GR_Texture_Get(m_entry->texture);
        ASSERT_NE(page, nullptr);
        // Drawn must ask for batches with the very texture the particles use; with another one,
        // the draw would start a batch elsewhere and the pointers would not bracket it.
        m_texture = page->texture;
        ASSERT_NE(m_texture, nullptr);
        m_world = std::make_unique<CPhysicsWorld>(0.1f, 60);
    }
    void TearDown() override
    {
        // Anything still queued goes out while the sprite's texture exists; the sprite and then
        // the device follow.
        Graphics::Flush();
        m_world.reset();
        m_sprite.reset();
        GraphicsTest::TearDown();
    }

    // The vertices the draw adds to a batch of the sprite's texture.
    template <typename Draw>
    std::vector<VertexTextured> Drawn(Draw&& draw)
    {
        // A batch of the texture with room for a full request, emptied: the
        // draw's vertices then follow on in the same memory.
        Graphics::AllocVerts(PRIMITIVE_TRIANGLE_LIST, m_texture, VERTEX_FORMAT_TEXTURED, BATCHER_MAX_VERTS);
        Graphics::UnallocVerts(BATCHER_MAX_VERTS);
        // A request for 0 vertices returns the current write position without moving it.
        auto* start = static_cast<VertexTextured*>(
            Graphics::AllocVerts(PRIMITIVE_TRIANGLE_LIST, m_texture, VERTEX_FORMAT_TEXTURED, 0));
        draw();
        auto* end = static_cast<VertexTextured*>(
            Graphics::AllocVerts(PRIMITIVE_TRIANGLE_LIST, m_texture, VERTEX_FORMAT_TEXTURED, 0));
        // Copied before the flush, because the batch memory may be used again afterwards. The
        // range is valid only while the draw fits into the room reserved above.
        std::vector<VertexTextured> out(start, end);
        Graphics::Flush();
        return out;
    }

    std::unique_ptr<CSprite> m_sprite;
    // Borrowed, like the texture below: the entry comes from the sprite, so it is of no use once
    // the sprite is reset.
    const TexturePageEntry* m_entry = nullptr;
    Texture* m_texture = nullptr;
    std::unique_ptr<CPhysicsWorld> m_world;
};

TEST_F(PhysicsParticleDraw, TheTypeMaskAndCategoryChooseTheParticles)
{
    // (flags, category) at x 10, 20, 30, 40.
    m_world->CreateParticle(0, 10, 5, 0, 0, 0x0000FF, 1.0f, 1);
    m_world->CreateParticle(0x1, 20, 5, 0, 0, 0x00FF00, 1.0f, 1);
    m_world->CreateParticle(0x2, 30, 5, 0, 0, 0xFF0000, 0.5f, 2);
    m_world->CreateParticle(0x3, 40, 5, 0, 0, 0xFFFFFF, 1.0f, 2);
    struct Case {
        uint32_t typeMask;
        int32_t category;
        std::vector<float> lefts;  // quad left edges: x + x offset - x origin
    };
    // A particle passes if its flags are 0 or share a bit with the mask, and if the category is 0
    // or equals its own. Mask 0x1 thus takes x 10 (flags 0), 20 (0x1) and 40 (0x3) but not 30
    // (0x2).
    const Case cases[] = {
        {0, 0, {8}},            // only flags 0
        {0x1, 0, {8, 18, 38}},  // every category
        {0x2, 2, {28, 38}},     // flags 0 of category 1 fails the category
        {0xFF, 1, {8, 18}},    {0x4, 3, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typeMask);
        const auto v = Drawn([&] { m_world->DrawParticles(c.typeMask, c.category, m_entry, 2, 1, 0.5f); });
        // Two triangles make six vertices a quad. The assertion stops the test before the loop
        // could index past the end.
        ASSERT_EQ(v.size(), 6 * c.lefts.size());
        for (size_t q = 0; q < c.lefts.size(); ++q) {
            EXPECT_FLOAT_EQ(v[6 * q].x, c.lefts[q]);
            // The particle's y of 5 less the origin's 1 gives the top at 4, and the sprite's
            // height of 4 puts the bottom at 8.
            EXPECT_FLOAT_EQ(v[6 * q].y, 4.0f);
            EXPECT_FLOAT_EQ(v[6 * q + 1].x, c.lefts[q] + 4.0f);
            EXPECT_FLOAT_EQ(v[6 * q + 2].y, 8.0f);
            EXPECT_FLOAT_EQ(v[6 * q].z, 0.5f);
        }
    }
    const auto v = Drawn([&] { m_world->DrawParticles(0x2, 2, m_entry, 2, 1, 0.0f); });
    ASSERT_EQ(v.size(), 12u);
    // Alpha 0.5 x 255 = 127.5 is cut to 0x7F and placed above the colour's own 24 bits.
    EXPECT_EQ(v[0].colour, 0x7FFF0000u) << "the particle's own colour and alpha";

    // Mask 0 leaves just the first particle. The colour and alpha passed in replace its own, and
    // 0.25 x 255 = 63.75 becomes 0x3F.
    const auto ext =
        Drawn([&] { m_world->DrawParticlesExt(0, 0, m_entry, 2, 1, 0.0f, 2.0f, 1.0f, 0.0f, 0x00FF00, 0.25f); });
    ASSERT_EQ(ext.size(), 6u);
    EXPECT_EQ(ext[0].colour, 0x3F00FF00u);
    // The origin is scaled as well: the left edge is 10 - 2 x 2 = 6, and the right one 6 + 4 x 2 =
    // 14.
    EXPECT_FLOAT_EQ(ext[0].x, 10.0f - 2.0f * 2.0f);
    EXPECT_FLOAT_EQ(ext[1].x, 10.0f - 4.0f + 8.0f);
}

TEST_F(PhysicsParticleDraw, ManyParticlesGoOutInBatchesWithinTheBatchersLargestRequest)
{
    for (int32_t i = 0; i < 3000; ++i) m_world->CreateParticle(0, static_cast<float>(i % 60), 5, 0, 0, 0, 1.0f, 0);
    for (const bool ext : {false, true}) {
        SCOPED_TRACE(ext);
        // The counter keeps running, so only the difference around the draw counts.
        const uint32_t before = g_BatcherStats.allocRequests;
        if (ext)
            m_world->DrawParticlesExt(0, 0, m_entry, 0, 0, 0.0f, 1.0f, 1.0f, 0.5f, 0xFFFFFF, 1.0f);
        else
            m_world->DrawParticles(0, 0, m_entry, 0, 0, 0.0f);
        // At six vertices each, 2730 particles take 16380 and the other 270 take 1620. Both draw
        // functions have to split at the same place.
        EXPECT_EQ(g_BatcherStats.allocRequests - before, 2u) << "2730 particles, then 270";
        // Empties the batch so that the second pass starts from the same state as the first.
        Graphics::Flush();
    }
}

}  // namespace physics_particle_draw_test
