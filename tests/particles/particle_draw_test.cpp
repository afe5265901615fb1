// Particle drawing on the OpenGL device: the quads the batcher receives, a
// golden image of a mixed system, blend runs, the lifetime-0 stop, draw
// order, animation per draw call and the two spaces.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "runner/assets/skeleton_sprite.h"
#include "runner/assets/sprite.h"
#include "runner/core/random.h"
#include "runner/draw/sprite/sprite_draw.h"
#include "runner/gfx/draw_state.h"
#include "runner/gfx/gfx_builtins_internal.h"
#include "runner/gfx/matrices.h"
#include "runner/gfx/runner_resources.h"
#include "runner/gfx/shader/constant_buffers.h"
#include "runner/gfx/state/render_state_manager.h"
#include "runner/image/bitmap32.h"
#include "runner/particles/particle_assets.h"
#include "runner/particles/particle_draw.h"
#include "runner/particles/particle_emitters.h"
#include "runner/particles/particle_particles.h"
#include "runner/particles/particle_systems.h"
#include "runner/particles/particle_types.h"
#include "runner/room/layer.h"
#include "runner/skeleton/skeleton_data.h"
#include "tests/gfx/batcher/batcher_test_support.h"
#include "tests/support/golden_image.h"

namespace particle_draw_test {

// What the particle code passes to a sprite draw, together with the world matrix at that moment.
// RecordSprite is hooked in place of the real sprite drawing and appends one of these for each
// call, so the animation, space and layer tests check numbers instead of pixels. The shape tests
// look instead at the batcher's vertices and counters or at the frame read back, and need a flush
// before the counters are right.
struct SpriteCall {
    float image, x, y, worldX;
    float screenX, screenY;  // (x, y) through the world matrix
};
// Global because the hook is a free function with no context argument. SetUp clears it, so a test
// sees only its own calls.
std::vector<SpriteCall> g_spriteCalls;

void RecordSprite(const CSprite*, float image, float x, float y, float, float, float, uint32_t, float)
{
    // The matrix has to be read during the call, as the particle code puts the world matrix back
    // after drawing. The translation is in elements 12 and 13: x 15 with m[12] at 40 and no turn
    // or scale gives screenX 55.
    const float* m = Graphics::WorldMatrix();
    g_spriteCalls.push_back({image, x, y, m[12], x * m[0] + y * m[4] + m[12], x * m[1] + y * m[5] + m[13]});
}

class ParticleDraw : public BatcherTest {
protected:
    void SetUp() override
    {
        // The base comes first, since the shape textures are made on the device it prepares.
        // TearDown frees them before handing back to the base.
        BatcherTest::SetUp();
        RunnerResources_Init();
        Particle_CreateShapeTextures();
        // No embedded image stands in for a shape.
        Particle_FindShapeImages();
        Random_Seed(11);
        // The hooks are global to the process, so they are saved here and put back in TearDown;
        // otherwise later tests would go on recording instead of drawing.
        m_savedHooks = g_ParticleDrawHooks;
        g_ParticleDrawHooks.drawSprite = RecordSprite;
        g_spriteCalls.clear();
        m_system = ParticleSystem_Create(-1, true, nullptr);
    }
    void TearDown() override
    {
        g_ParticleDrawHooks = m_savedHooks;
        ParticleSystem_FreeRecords();
        ParticleType_DestroyAll();
        Particle_FreeShapeTextures();
        Sprite_FreeAll();
        BatcherTest::TearDown();
    }

    // A type of the built-in shape that lives long and keeps still.
    static int32_t ShapeType(int32_t shape, float size, bool additive = false)
    {
        // Equal minimum and maximum sizes and lives leave nothing to chance, and no speed or
        // gravity is set, so particles stay where they are made.
        const int32_t t = ParticleType_Create();
        ParticleType_SetShape(t, shape);
        ParticleType_SetSize(t, size, size, 0, 0);
        ParticleType_SetLife(t, 100, 100);
        ParticleType_SetBlend(t, additive);
        return t;
    }
    // The batch's draws after everything drawn so far.
    static uint32_t DrawCalls()
    {
        // Quads waiting in the open batch are not yet counted as a draw call, so they are flushed
        // first. The counter keeps growing, so callers compare two readings.
        Graphics::Flush();
        return g_BatcherStats.drawCalls;
    }
    // An 8 x 8 sprite of `frames` frames in the sprite table: red, green,
    // blue and white quarters.
    int32_t AddSprite(int32_t frames)
    {
        auto* sprite = new CSprite();
        sprite->width = sprite->height = 8;
        // The origin is the middle of the 8 x 8 image, so the sprite is centred on its particle.
        sprite->xOrigin = sprite->yOrigin = 4;
        sprite->frameCount = sprite->bitmapCount = frames;
        sprite->bitmaps = new CBitmap32*[static_cast<size_t>(frames)];
        for (int32_t k = 0; k < frames; ++k) {
            std::vector<uint32_t> pixels(64);
            for (int32_t y = 0; y < 8; ++y)
                for (int32_t x = 0; x < 8; ++x)
                    pixels[static_cast<size_t>(y * 8 + x)] =
                        y < 4 ? (x < 4 ? kBatcherRed : kBatcherGreen) : (x < 4 ? kBatcherBlue : kBatcherWhite);
            sprite->bitmaps[k] = new CBitmap32(8, 8, pixels.data());
        }
        // The sprite is finished before it goes into the table, where Sprite_FreeAll in TearDown
        // finds it.
        sprite->CreateTextures(true);
        sprite->BuildFrameEntries();
        sprite->ComputeCullRadius();
        return Sprite_Add(sprite);
    }

    ParticleDrawHooks m_savedHooks;
    int32_t m_system = -1;
};

TEST_F(ParticleDraw, ShapeQuadsReachTheBatcherAsFourCornersInOrder)
{
    // Shape 2 is 64 pixels wide, so size 0.25 gives a 16-pixel quad reaching 8 each way from (20,
    // 10): 12 to 28 across and 2 to 18 down. Turning moves the positions but not the vertex order,
    // so the first vertex stays the image's top-left corner wherever it lands.
    const struct {
        const char* what;
        float angle;
        float corners[4][2];  // top-left, top-right, bottom-right, bottom-left
    } cases[] = {
        {"unrotated", 0.0f, {{12, 2}, {28, 2}, {28, 18}, {12, 18}}},
        // At 90 degrees the top-left offset (-8, -8) goes to (-8, +8).
        {"rotated 90", 90.0f, {{12, 18}, {12, 2}, {28, 2}, {28, 18}}},
    };
    // A global that ends up as the z of the vertices. It is set back to 0 at the end so that later
    // tests draw at the usual depth.
    g_GR_Depth = 0.25f;
    for (const auto& c : cases) {
        ParticleEmitter_ClearParticles(m_system);
        const int32_t t = ShapeType(2, 0.25f);
        ParticleType_SetOrientation(t, c.angle, c.angle, 0, 0, false);
        ParticleType_SetAlpha1(t, 0.5f);
        // The system's colour multiplies the particle's: red 0xFF times 0x80 leaves 0x80, and
        // green and blue stay 0. Alpha is 0.5 times 1. That is the 0x000080 at 0.5 expected below.
        ParticleSystem_SetColour(m_system, 0x808080, 1.0f);
        // The centre is truncated: (20.7, 10.2) draws about (20, 10).
        ParticleSystem_CreateParticlesColour(m_system, 20.7f, 10.2f, t, 0x0000FF, 1);
        ParticleSystem_Draw(m_system, 0xFFFFFF, 1.0f);
        // The open batch is a quad list ending with the quad (drawn as 0-1-2
        // and 2-3-0): a request of no quads points past it.
        auto* end = static_cast<VertexTextured*>(
            Graphics::AllocQuads(Particle_GetShapeTexture(2), VERTEX_FORMAT_TEXTURED, 0, 0.0f));
        // The returned pointer is the next free vertex, so the particle's quad is the four just
        // before it.
        const VertexTextured* v = end - 4;
        const uint32_t colour = GR_GetQuadColours(0x000080, 0.5f)[0];
        const float u[4] = {0, 1, 1, 0}, tv[4] = {0, 0, 1, 1};
        for (int32_t i = 0; i < 4; ++i) {
            EXPECT_NEAR(v[i].x, c.corners[i][0], 1e-4) << c.what << " vertex " << i;
            EXPECT_NEAR(v[i].y, c.corners[i][1], 1e-4) << c.what << " vertex " << i;
            EXPECT_EQ(v[i].u, u[i]) << c.what;
            EXPECT_EQ(v[i].v, tv[i]) << c.what;
            EXPECT_EQ(v[i].z, 0.25f) << c.what;
            EXPECT_EQ(v[i].colour, colour) << c.what;
        }
        // Closes the batch only after its vertices have been read, and lets the next case start
        // with an empty one.
        Graphics::Flush();
    }
    g_GR_Depth = 0.0f;
}

TEST_F(ParticleDraw, MixedSystemMatchesItsGoldenImage)
{
    // Replaces the recorder from SetUp, because this test needs the sprite's real pixels.
    g_ParticleDrawHooks.drawSprite = Sprite_Draw;
    const int32_t disk = ShapeType(1, 0.15f);
    ParticleType_SetColour1(disk, 0xFF8040);
    const int32_t star = ShapeType(4, 0.25f);
    ParticleType_SetColour1(star, 0x00FFFF);
    // The angles come from the random generator, as do the places in the emitter's region. The
    // image therefore depends on the seed in SetUp and on the order of the calls that make
    // particles: moving one of them shifts the numbers for those after it.
    ParticleType_SetOrientation(star, 0, 360, 0, 0, false);
    const int32_t flare = ShapeType(8, 0.5f, true);
    const int32_t sprite = ParticleType_Create();
    ParticleType_SetSprite(sprite, AddSprite(1), false, false, false);
    ParticleType_SetLife(sprite, 100, 100);
    ParticleType_SetSize(sprite, 2, 2, 0, 0);
    const int32_t emitter = ParticleEmitter_Create(m_system);
    ParticleEmitter_SetRegion(m_system, emitter, 4, 60, 4, 44, 0, 0);
    ParticleEmitter_Burst(m_system, emitter, disk, 4);
    ParticleEmitter_Burst(m_system, emitter, star, 3);
    ParticleSystem_CreateParticlesColour(m_system, 30, 24, flare, 0x00A0FF, 2);
    ParticleSystem_CreateParticles(m_system, 48, 12, sprite, 1);
    ParticleSystem_Draw(m_system, 0xFFFFFF, 1.0f);
    golden::Expect("particle_system_mixed", ReadFrame(), kWidth, kHeight);
}

TEST_F(ParticleDraw, BlendChangesOnlyWhereAdditiveAndNormalAlternate)
{
    // Both types have the same shape and so the same texture, which leaves the blend mode as the
    // only reason for a batch to break.
    const int32_t normal = ShapeType(2, 0.1f);
    const int32_t additive = ShapeType(2, 0.1f, true);
    const struct {
        const char* what;
        std::vector<int32_t> types;
        // In the last row the switch to additive before the first quad finds nothing waiting and
        // costs no batch; the two changes between particles make three batches.
        uint32_t batches;  // one, plus one for every blend change
    } cases[] = {
        {"all normal", {normal, normal, normal}, 1},
        {"additive between two normals", {normal, additive, normal}, 3},
        {"an additive run", {normal, additive, additive}, 2},
        {"additive last, restored after", {additive, normal, additive}, 3},
    };
    for (const auto& c : cases) {
        ParticleEmitter_ClearParticles(m_system);
        for (const int32_t t : c.types) ParticleSystem_CreateParticles(m_system, 10, 10, t, 1);
        uint32_t before[4];
        const int32_t ids[4] = {RS_SRCBLEND, RS_DESTBLEND, RS_SRCBLENDALPHA, RS_DESTBLENDALPHA};
        for (int32_t k = 0; k < 4; ++k) before[k] = g_RenderStateManager.GetRenderState(ids[k]);
        // Reading the counter also flushes, so quads left from before cannot be counted with this
        // draw.
        const uint32_t start = DrawCalls();
        ParticleSystem_Draw(m_system, 0xFFFFFF, 1.0f);
        EXPECT_EQ(DrawCalls() - start, c.batches) << c.what;
        for (int32_t k = 0; k < 4; ++k) EXPECT_EQ(g_RenderStateManager.GetRenderState(ids[k]), before[k]) << c.what;
    }
}

TEST_F(ParticleDraw, ALifetimeZeroParticleStopsItsEmitterUntilTheNextUpdate)
{
    const int32_t lasting = ShapeType(2, 0.1f);
    const int32_t none = ShapeType(2, 0.1f);
    ParticleType_SetLife(none, 0, 0);
    ParticleSystem_CreateParticles(m_system, 10, 10, lasting, 1);
    ParticleSystem_CreateParticles(m_system, 20, 10, none, 1);
    ParticleSystem_CreateParticles(m_system, 30, 10, lasting, 1);
    const uint32_t start = g_BatcherStats.frameVertices;
    ParticleSystem_Draw(m_system, 0xFFFFFF, 1.0f);
    Graphics::Flush();
    // Drawing stops at the second particle, so only the first one's quad of 4 vertices arrives,
    // although the third has plenty of life left.
    EXPECT_EQ(g_BatcherStats.frameVertices - start, 4u);
    ParticleSystem_Update(m_system);
    const uint32_t after = g_BatcherStats.frameVertices;
    ParticleSystem_Draw(m_system, 0xFFFFFF, 1.0f);
    Graphics::Flush();
    // The update has removed the particle with no lifetime, so both lasting ones are drawn: 2
    // quads, 8 vertices.
    EXPECT_EQ(g_BatcherStats.frameVertices - after, 8u);
}

TEST_F(ParticleDraw, DrawOrderDecidesWhichParticleEndsOnTop)
{
    // Both particles are 16-pixel squares at the same place, so the one drawn last hides the other
    // completely.
    const int32_t square = ShapeType(2, 0.25f);
    ParticleSystem_CreateParticlesColour(m_system, 32, 24, square, 0x0000FF, 1);  // older, red
    ParticleSystem_CreateParticlesColour(m_system, 32, 24, square, 0x00FF00, 1);  // newer, green
    const struct {
        bool oldToNew;
        uint32_t top;
    } cases[] = {{true, kBatcherGreen}, {false, kBatcherRed}};
    for (const auto& c : cases) {
        Graphics::Clear(kBatcherBlack, 1.0f, 0, 3);
        ParticleSystem_SetDrawOrder(m_system, c.oldToNew);
        ParticleSystem_Draw(m_system, 0xFFFFFF, 1.0f);
        // The pixel at (32, 24), the centre of both squares, in a frame stored row by row.
        EXPECT_EQ(ReadFrame()[static_cast<size_t>(24 * kWidth + 32)], c.top) << "old to new " << c.oldToNew;
    }
}

TEST_F(ParticleDraw, EachDrawAdvancesAnAnimatedSpriteByOneImage)
{
    const int32_t t = ParticleType_Create();
    ParticleType_SetSprite(t, AddSprite(4), true, false, false);
    ParticleType_SetLife(t, 100, 100);
    ParticleSystem_CreateParticles(m_system, 10, 10, t, 1);
    // Two views in one frame draw the system twice.
    ParticleSystem_Draw(m_system, 0xFFFFFF, 1.0f);
    ParticleSystem_Draw(m_system, 0xFFFFFF, 1.0f);
    ASSERT_EQ(g_spriteCalls.size(), 2u);
    // The image is moved on before drawing, so a new particle's first draw shows image 1 and not
    // 0. No update runs between the draws: drawing itself advances the animation.
    EXPECT_EQ(g_spriteCalls[0].image, 1.0f);
    EXPECT_EQ(g_spriteCalls[1].image, 2.0f);
    // Stretched, the image follows the age over the life instead.
    ParticleType_SetSprite(t, ParticleType_Get(t)->sprite, true, true, false);
    // Sets the age by hand to half of the 100-step life, so the stretched image is 50 * 4 / 100 =
    // 2 without running any updates.
    ParticleEmitter_Get(m_system, 0)->particles[0].age = 50;
    ParticleSystem_Draw(m_system, 0xFFFFFF, 1.0f);
    EXPECT_EQ(g_spriteCalls.back().image, 2.0f);  // 50 * 4 / 100
    // A skeleton sprite's images are endless: its first animation's duration is spread instead.
    CSprite* sprite = Sprite_Get(ParticleType_Get(t)->sprite);
    // The same table entry is turned into a skeleton sprite, so the type needs no change. Its
    // frame count is still 4, and a draw that went on using it would give 2 instead of 1.25.
    sprite->kind = SPRITE_KIND_SKELETON;
    sprite->skeleton = new CSkeletonSprite();
    sprite->skeleton->data = new SkelSkeletonData();
    sprite->skeleton->data->animations.push_back(std::make_unique<SkelAnimation>());
    sprite->skeleton->data->animations[0]->duration = 2.5f;
    ParticleSystem_Draw(m_system, 0xFFFFFF, 1.0f);
    EXPECT_EQ(g_spriteCalls.back().image, 1.25f);  // 50 * 2.5 / 100
}

TEST_F(ParticleDraw, GlobalSpaceDrawsWithIdentityAndLocalSpaceFollowsWorldAndOrigin)
{
    const int32_t t = ParticleType_Create();
    ParticleType_SetSprite(t, AddSprite(1), false, false, false);
    ParticleType_SetLife(t, 100, 100);
    ParticleSystem_CreateParticles(m_system, 10, 10, t, 1);
    ParticleSystem_SetPosition(m_system, 5, 3);
    float world[16];
    Matrix_Identity(world);
    // Moves the world 40 to the right, so that a draw through this matrix can be told from one
    // through the identity.
    world[12] = 40.0f;
    Graphics::SetMatrix(MATRIX_WORLD, world);
    ParticleSystem_Draw(m_system, 0xFFFFFF, 1.0f);
    ParticleSystem_SetGlobalSpace(m_system, true);
    ParticleSystem_Draw(m_system, 0xFFFFFF, 1.0f);
    ASSERT_EQ(g_spriteCalls.size(), 2u);
    EXPECT_EQ(g_spriteCalls[0].worldX, 40.0f);
    // In local space the system's position is added to the particle's, 10 + 5 and 10 + 3, and the
    // world matrix stays in force. In global space both are left out, so x is 10 under an identity
    // matrix.
    EXPECT_EQ(g_spriteCalls[0].x, 15.0f);
    EXPECT_EQ(g_spriteCalls[0].y, 13.0f);
    EXPECT_EQ(g_spriteCalls[1].worldX, 0.0f);
    EXPECT_EQ(g_spriteCalls[1].x, 10.0f);
    EXPECT_EQ(Graphics::WorldMatrix()[12], 40.0f);  // put back afterwards
}

TEST_F(ParticleDraw, ALayerElementDrawsItsSystemInItsPlacementWhenDrawnAutomatically)
{
    const int32_t t = ParticleType_Create();
    ParticleType_SetSprite(t, AddSprite(1), false, false, false);
    ParticleType_SetLife(t, 100, 100);
    ParticleSystem_CreateParticles(m_system, 10, 10, t, 1);
    CLayerParticleElement element;
    element.systemIndex = m_system;
    element.x = 7.0f;
    Particle_DrawLayerElement(&element);
    ParticleSystem_SetAutoDraw(m_system, false);
    Particle_DrawLayerElement(&element);
    // Two draws but one recorded call: with automatic drawing off the layer element skips its
    // system.
    ASSERT_EQ(g_spriteCalls.size(), 1u);
    EXPECT_EQ(g_spriteCalls[0].worldX, 7.0f);
    EXPECT_EQ(Graphics::WorldMatrix()[12], 0.0f);

    // The system's angle adds to the element's, and the particles scale and
    // turn about the system's position before the element moves them: the
    // particle 10, 10 from the origin (5, 3) becomes 20, 10 at x scale 2,
    // then 10, -20 a quarter turn anticlockwise on screen.
    ParticleSystem_SetAutoDraw(m_system, true);
    ParticleSystem_SetPosition(m_system, 5, 3);
    ParticleSystem_SetAngle(m_system, 60);
    // Together with the system's 60 this makes exactly a quarter turn.
    element.angle = 30.0f;
    element.xscale = 2.0f;
    Particle_DrawLayerElement(&element);
    ASSERT_EQ(g_spriteCalls.size(), 2u);
    // The system's origin 5, the element's 7 and the turned offset 10 add up to 22 across; the
    // height is 3 - 20 = -17.
    EXPECT_NEAR(g_spriteCalls[1].screenX, 5.0f + 7.0f + 10.0f, 1e-4f);
    EXPECT_NEAR(g_spriteCalls[1].screenY, 3.0f - 20.0f, 1e-4f);
    const float* stored = ParticleSystem_Get(m_system)->matrix;
    // Element 1 carries x into y and element 4 carries y into x: the offset (10, 10) gives 10 * -2
    // = -20 down and 10 * 1 = 10 across. The x scale of 2 shows only in element 1, so the scale is
    // applied before the turn.
    EXPECT_NEAR(stored[1], -2.0f, 1e-6f);
    EXPECT_NEAR(stored[4], 1.0f, 1e-6f);
}

}  // namespace particle_draw_test
