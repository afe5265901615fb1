// The draw_sprite built-ins' own rules, called as game code calls them from
// an instance: which frame -1 means in each form, the missing sprite, the
// kinds each form refuses, and tiled drawing outside any room.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "runner/assets/nineslice_data.h"
#include "runner/assets/sprite.h"
#include "runner/core/profile_marks.h"
#include "runner/draw/sprite/sprite_draw.h"
#include "runner/draw/sprite/sprite_draw_builtins.h"
#include "runner/gfx/texture/texture_page_entry.h"
#include "runner/gfx/texture/texture_pages.h"
#include "runner/instance/instance.h"
#include "runner/instance/motion/instance_motion.h"
#include "runner/room/room.h"
#include "runner/script/calls.h"
#include "tests/bytecode/vm_test_support.h"
#include "tests/draw/shape/shape_test_support.h"

namespace sprite_draw_builtins_test {

using draw_test::Arg;
using draw_test::Outcome;

class SpriteDrawBuiltins : public draw_test::ShapeTest {
protected:
    void SetUp() override
    {
        ShapeTest::SetUp();
        // Four 16 x 16 frames side by side on one 64 x 16 page: a frame's
        // left texture coordinate times 4 is its number.
        std::vector<uint32_t> page(64 * 16, 0xFFFFFFFFu);
        const int32_t texture = GR_Texture_Create(64, 16, 6, page.data(), 64 * 16 * 4);
        auto* sprite = new CSprite();
        sprite->width = sprite->height = 16;
        sprite->frameCount = 4;
        sprite->fromGameData = true;
        sprite->frameEntries = new TexturePageEntry*[4];
        for (int16_t i = 0; i < 4; ++i) {
            m_entries.push_back(TexturePageEntry{static_cast<int16_t>(16 * i), 0, 16, 16, 0, 0, 16, 16, 16, 16,
                                                 static_cast<int16_t>(texture)});
            sprite->frameEntries[i] = &m_entries.back();
        }
        sprite->ComputeCullRadius();
        m_bitmap = Sprite_Add(sprite);
        auto* vector = new CSprite();
        vector->kind = SPRITE_KIND_VECTOR;
        vector->frameCount = 1;
        m_vector = Sprite_Add(vector);
        auto* skeleton = new CSprite();
        skeleton->kind = SPRITE_KIND_SKELETON;
        skeleton->frameCount = 0x7fffffff;
        m_skeleton = Sprite_Add(skeleton);
        m_self = new CInstance(0, 0, 400000, -1, false);
        Instance_SetSpriteIndex(m_self, m_bitmap);
    }
    void TearDown() override
    {
        m_self->PreFree();
        OVObjectBase_Free(m_self, false);
        Sprite_FreeAll();
        ShapeTest::TearDown();
    }

    // The built-in called from the instance, as compiled code calls it.
    Outcome CallFromSelf(const char* name, std::vector<Arg> args)
    {
        int32_t id = -1;
        EXPECT_TRUE(Builtin_Find(name, &id)) << name;
        std::vector<RValue*> pointers;
        for (Arg& argument : args) pointers.push_back(argument.value.get());
        Outcome outcome;
        try {
            Builtin_Call(m_self, m_self, outcome.value.get(), static_cast<int32_t>(pointers.size()), id,
                         pointers.data());
        } catch (OVQWLException& exception) {
            outcome.error = OVQWLException_GetMessage(exception);
            RValue_Release(&exception.value);
        }
        return outcome;
    }

    // The frame the call drew (-1: nothing drawn).
    int32_t FrameDrawn(const char* name, std::vector<Arg> args)
    {
        Graphics::Flush();
        EXPECT_EQ(CallFromSelf(name, std::move(args)).error, "") << name;
        return LeftFrame();
    }

    // The frame of the leftmost texture coordinate batched (-1: nothing).
    static int32_t LeftFrame()
    {
        if (g_Batcher.count == 0) return -1;
        const auto* vertices = reinterpret_cast<const VertexTextured*>(g_Batcher.staging);
        float u = 1.0f;
        for (uint32_t i = 0; i < g_Batcher.count; ++i) u = std::min(u, vertices[i].u);
        return static_cast<int32_t>(std::lround(u * 4.0f));
    }

    std::deque<TexturePageEntry> m_entries;
    int32_t m_bitmap = -1, m_vector = -1, m_skeleton = -1;
    CInstance* m_self = nullptr;
};

TEST_F(SpriteDrawBuiltins, FrameMinusOneIsTheInstancesImageIndexByEachFormsRule)
{
    m_self->i_imageindex = 2.6f;
    struct Case {
        const char* name;
        std::vector<Arg> args;
        int32_t frame;
    };
    const double s = m_bitmap;
    const Case cases[] = {
        // The float forms take image_index unrounded within the epsilon; the
        // draw then truncates (draw_sprite) or floors (draw_sprite_ext) it.
        {"draw_sprite", {s, -1, 20, 20}, 2},
        {"draw_sprite", {s, -1.000001, 20, 20}, 2},
        {"draw_sprite", {s, -1.1, 20, 20}, 3},  // truncated to -1: the last frame
        {"draw_sprite_ext", {s, -1, 20, 20, 1, 1, 0, 0xFFFFFF, 1}, 2},
        {"draw_sprite_ext", {s, -1.5, 20, 20, 1, 1, 0, 0xFFFFFF, 1}, 2},  // floored to -2
        // The integer forms floor image_index for exactly -1.
        {"draw_sprite_part", {s, -1, 0, 0, 8, 8, 20, 20}, 2},
        {"draw_sprite_stretched", {s, -1, 20, 20, 30, 30}, 2},
        {"draw_sprite_general", {s, -1, 0, 0, 8, 8, 20, 20, 1, 1, 0, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 1}, 2},
        {"draw_sprite_part", {s, -2, 0, 0, 8, 8, 20, 20}, 2},
        // draw_sprite_pos takes -1 as the last frame.
        {"draw_sprite_pos", {s, -1, 10, 10, 30, 10, 30, 30, 10, 30, 1}, 3},
    };
    for (const Case& c : cases) EXPECT_EQ(FrameDrawn(c.name, c.args), c.frame) << c.name << " case " << &c - cases;
}

// A nine-slice sprite takes the frame by the same rules: a frame number no int
// holds wraps by its exact value, and one that is no number shows frame 0,
// by draw_sprite and by the instance's simple default drawing alike.
TEST_F(SpriteDrawBuiltins, NineSliceFramesPastTheIntRangeWrapAsOtherSpritesDo)
{
    auto* sprite = new CSprite();
    sprite->width = sprite->height = 16;
    sprite->frameCount = 3;
    sprite->fromGameData = true;
    sprite->frameEntries = new TexturePageEntry*[3];
    for (int32_t i = 0; i < 3; ++i) sprite->frameEntries[i] = &m_entries[static_cast<size_t>(i)];
    sprite->ComputeCullRadius();
    auto* slices = new CNineSliceData();
    slices->enabled = true;
    slices->left = slices->top = slices->right = slices->bottom = 4;
    sprite->SetNineSlice(slices);
    const double s = Sprite_Add(sprite);
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // draw_sprite truncates, then wraps; the default drawing wraps the float, then truncates.
    const struct {
        float frame;
        int32_t drawSprite, defaultDrawing;
    } cases[] = {{2.5f, 2, 2}, {-1.5f, 2, 1},         {nan, 0, 0},           {inf, 0, 0},
                 {-inf, 0, 0}, {2147483648.0f, 2, 2}, {-2147483648.0f, 1, 1}};
    Instance_SetSpriteIndex(m_self, static_cast<int32_t>(s));
    m_self->m_Instflags |= INSTANCE_SIMPLE_DRAWING;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frame);
        EXPECT_EQ(FrameDrawn("draw_sprite", {s, c.frame, 20, 20}), c.drawSprite);
        m_self->i_imageindex = c.frame;
        Graphics::Flush();
        Instance_DrawSprite(m_self);
        EXPECT_EQ(LeftFrame(), c.defaultDrawing) << "default drawing";
    }
    m_self->m_Instflags &= ~INSTANCE_SIMPLE_DRAWING;
    Instance_SetSpriteIndex(m_self, m_bitmap);
}

TEST_F(SpriteDrawBuiltins, MissingSpritesAndRefusedKindsAreReported)
{
    EXPECT_EQ(CallFromSelf("draw_sprite", {10000, 0, 0, 0}).error, "Trying to draw non-existing sprite.");
    EXPECT_EQ(CallFromSelf("draw_sprite_ext", {10000, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 1}).error,
              "Trying to draw non-existing sprite.");
    EXPECT_NE(CallFromSelf("draw_sprite_general", {10000, 0, 0, 0, 8, 8, 0, 0, 1, 1, 0, 0, 0, 0, 0, 1})
                  .error.find("invalid reference to (sprite)"),
              std::string::npos)
        << "the reference getter's range error comes first";

    // The entries compiled code calls raise their own text, and draw nothing.
    const std::function<void()> entries[] = {
        [this] { GR_Draw_Sprite(m_self, 10000, 0.0f, 0.0f, 0.0f); },
        [this] { GR_Draw_SpriteExt(m_self, 10000, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0xFFFFFF, 1.0f); },
    };
    for (const std::function<void()>& entry : entries) {
        Graphics::Flush();
        std::string error;
        try {
            entry();
        } catch (OVQWLException& exception) {
            error = OVQWLException_GetMessage(exception);
            RValue_Release(&exception.value);
        }
        EXPECT_EQ(error, "Unable to render sprite 10000\n");
        EXPECT_EQ(g_Batcher.count, 0u);
    }

    struct Case {
        const char* name;
        std::vector<Arg> rest;  // after sprite and frame
        bool refusesVector;
    };
    const Case cases[] = {
        {"draw_sprite_general", {0, 0, 8, 8, 0, 0, 1, 1, 0, 0, 0, 0, 0, 1}, true},
        {"draw_sprite_part", {0, 0, 8, 8, 0, 0}, true},
        {"draw_sprite_part_ext", {0, 0, 8, 8, 0, 0, 1, 1, 0, 1}, true},
        {"draw_sprite_pos", {0, 0, 8, 0, 8, 8, 0, 8, 1}, true},
        {"draw_sprite_stretched", {0, 0, 8, 8}, false},
        {"draw_sprite_stretched_ext", {0, 0, 8, 8, 0, 1}, false},
    };
    for (const Case& c : cases) {
        for (const int32_t sprite : {m_vector, m_skeleton}) {
            std::vector<Arg> args = {sprite, 0};
            args.insert(args.end(), c.rest.begin(), c.rest.end());
            const std::string error = CallFromSelf(c.name, args).error;
            if (sprite == m_vector && !c.refusesVector) {
                EXPECT_EQ(error, "") << c.name;
                continue;
            }
            EXPECT_EQ(error, std::string(c.name) + (sprite == m_vector ? ": not supported for vector sprites"
                                                                       : ": not supported for skeleton based sprites"));
        }
    }
}

// The table does not check calls against a row's count: a call with more
// arguments than draw_sprite declares draws and ignores the rest, from
// compiled code and from bytecode alike; one with fewer meets the getter of
// the first one it left out.
TEST_F(SpriteDrawBuiltins, ACallPassingMoreOrFewerArgumentsThanDeclared)
{
    const double s = m_bitmap;
    EXPECT_EQ(FrameDrawn("draw_sprite", {s, 1, 20, 20, 99}), 1);
    EXPECT_EQ(FrameDrawn("draw_sprite_part", {s, 2, 0, 0, 8, 8, 20, 20, 99, 98}), 2);
    Graphics::Flush();
    EXPECT_EQ(CallFromSelf("draw_sprite", {s, 1, 20}).error,
              "draw_sprite argument 4 incorrect type (undefined) expecting a Number (OVGF)");
    EXPECT_EQ(g_Batcher.count, 0u);

    int32_t drawSprite = -1;
    ASSERT_TRUE(Builtin_Find("draw_sprite", &drawSprite));
    std::string pushes;
    for (const double value : {99.0, 20.0, 20.0, 3.0, s})
        pushes += "push.d " + std::to_string(value) + "\nconv.d.v\n";
    vm_test_support::TestUnit unit(pushes + "call.i " + std::to_string(drawSprite) + " imm=5\nret.v\n");
    Graphics::Flush();
    RValue result;
    RValue_InitUndefined(&result);
    EXPECT_EQ(vm_test_support::ThrownMessage([&] { unit.Run(&result); }), "");
    RValue_Release(&result);
    ASSERT_GT(g_Batcher.count, 0u) << "the bytecode call drew nothing";
    const auto* vertices = reinterpret_cast<const VertexTextured*>(g_Batcher.staging);
    float u = 1.0f;
    for (uint32_t i = 0; i < g_Batcher.count; ++i) u = std::min(u, vertices[i].u);
    EXPECT_EQ(std::lround(u * 4.0f), 3) << "frame 3";
}

TEST_F(SpriteDrawBuiltins, TheFrameIsReadBeforeTheSpriteAndTheRestFromTheLast)
{
    // With every argument of the wrong kind, the error names the first one read.
    struct Case {
        const char* name;
        int32_t argc, firstRead;
    };
    const Case cases[] = {
        {"draw_sprite", 4, 2},          {"draw_sprite_ext", 9, 2},  {"draw_sprite_part", 8, 2},
        {"draw_sprite_general", 16, 2}, {"draw_sprite_pos", 11, 1}, {"draw_sprite_stretched_ext", 8, 2},
    };
    for (const Case& c : cases) {
        const std::vector<Arg> args(static_cast<size_t>(c.argc), Arg("x"));
        const std::string error = CallFromSelf(c.name, args).error;
        EXPECT_EQ(error.rfind(std::string(c.name) + " argument " + std::to_string(c.firstRead) + " ", 0), 0u)
            << c.name << ": " << error;
    }
    // Past a good frame and sprite, the highest-numbered argument is named.
    EXPECT_EQ(CallFromSelf("draw_sprite_part", {m_bitmap, 0, "x", "x", "x", "x", "x", "x"})
                  .error.rfind("draw_sprite_part argument 8 ", 0),
              0u);
    EXPECT_EQ(CallFromSelf("draw_sprite_pos", {m_bitmap, "x", 0, 0, 0, 0, 0, 0, 0, 0, 1})
                  .error.rfind("draw_sprite_pos argument 2 ", 0),
              0u)
        << "draw_sprite_pos reads its frame last";
}

TEST_F(SpriteDrawBuiltins, TiledDrawingNeedsARoomAndRefusesSkeletons)
{
    ASSERT_EQ(static_cast<CRoom*>(g_RunRoom), nullptr);
    // Outside a room nothing is read: not even the missing sprite is reported.
    EXPECT_EQ(FrameDrawn("draw_sprite_tiled", {10000, 0, 0, 0}), -1);
    EXPECT_EQ(FrameDrawn("draw_sprite_tiled_ext", {m_bitmap, 0, 0, 0, 1, 1, 0xFFFFFF, 1}), -1);
    CRoom room;
    room.m_width = 64;
    room.m_height = 48;
    g_RunRoom = &room;
    m_self->i_imageindex = 1.9f;
    EXPECT_EQ(FrameDrawn("draw_sprite_tiled", {m_bitmap, -1, 0, 0}), 1);
    EXPECT_EQ(CallFromSelf("draw_sprite_tiled", {m_skeleton, 0, 0, 0}).error,
              "draw_sprite_tiled: not supported for skeleton based sprites");
    EXPECT_EQ(CallFromSelf("draw_sprite_tiled_ext", {m_skeleton, 0, 0, 0, 1, 1, 0, 1}).error,
              "draw_sprite_tiled_ext: not supported for skeleton based sprites");
    g_RunRoom = nullptr;
}

// The profiler times every sprite draw under its block: the instance's
// default drawing like draw_sprite_ext, its simple form like draw_sprite,
// which opens its block even for a call that draws nothing.
std::vector<uint32_t> s_marks;

TEST_F(SpriteDrawBuiltins, EverySpriteDrawIsTimedUnderItsProfilerBlock)
{
    const ProfileMarkHooks saved = g_ProfileMarkHooks;
    // Only the sprite blocks: built-in calls and batch flushes have markers of their own.
    g_ProfileMarkHooks.push = [](uint32_t kind, uint32_t id) {
        if (kind == PROFILE_KIND_BLOCK && (id == PROFILE_BLOCK_SPRITE_DRAW || id == PROFILE_BLOCK_SPRITE_DRAW_SIMPLE))
            s_marks.push_back(kind << 28 | id);
    };
    g_ProfileMarkHooks.pop = [] {};
    g_ProfilerActive = true;
    const uint32_t full = PROFILE_KIND_BLOCK << 28 | PROFILE_BLOCK_SPRITE_DRAW;
    const uint32_t simple = PROFILE_KIND_BLOCK << 28 | PROFILE_BLOCK_SPRITE_DRAW_SIMPLE;
    struct Case {
        const char* road;
        std::function<void()> draw;
        uint32_t mark;
    } cases[] = {
        {"default drawing", [&] { Instance_DrawSprite(m_self); }, full},
        {"default drawing, simple",
         [&] {
             m_self->m_Instflags |= INSTANCE_SIMPLE_DRAWING;
             Instance_DrawSprite(m_self);
             m_self->m_Instflags &= ~INSTANCE_SIMPLE_DRAWING;
         },
         simple},
        {"draw_sprite",
         [&] {
             CallFromSelf("draw_sprite", {m_bitmap, 0, 8, 8});
         },
         simple},
        {"draw_sprite_ext",
         [&] {
             CallFromSelf("draw_sprite_ext", {m_bitmap, 0, 8, 8, 1, 1, 0, 0xFFFFFF, 1});
         },
         full},
    };
    for (const Case& c : cases) {
        s_marks.clear();
        c.draw();
        EXPECT_EQ(s_marks, std::vector<uint32_t>{c.mark}) << c.road;
    }
    // A sprite with a sequence draws nothing for a negative frame; the simple form is still timed.
    Sprite_Get(m_bitmap)->hasSequence = true;
    s_marks.clear();
    Sprite_DrawSimple(Sprite_Get(m_bitmap), -1.0f, 8, 8);
    EXPECT_EQ(s_marks, std::vector<uint32_t>{simple});
    Sprite_Get(m_bitmap)->hasSequence = false;
    g_ProfilerActive = false;
    g_ProfileMarkHooks = saved;
}

// The quad each road builds for a trimmed frame (cut 2 from the left and 3
// from the top of the 16 x 16 image, 10 x 12 left) drawn about an origin of
// (4, 5): corners from the top-left round, their texture coordinates, one
// colour, and the area handed to the batch, upright, mirrored and turned.
TEST_F(SpriteDrawBuiltins, TheQuadOfATrimmedFrameByEachRoad)
{
    TexturePageEntry& entry = m_entries[0];
    entry.w = entry.cropWidth = 10;
    entry.h = entry.cropHeight = 12;
    entry.xOffset = 2;
    entry.yOffset = 3;
    CSprite* sprite = Sprite_Get(m_bitmap);
    sprite->xOrigin = 4;
    sprite->yOrigin = 5;
    sprite->ComputeCullRadius();
    struct Case {
        const char* road;
        std::function<void()> draw;
        float x[4], y[4];
        uint32_t colour;
        float area;
    };
    const Case cases[] = {
        {"draw_sprite",
         [&] { CallFromSelf("draw_sprite", {m_bitmap, 0, 20, 30}); },
         {18, 28, 28, 18},
         {28, 28, 40, 40},
         0xFFFFFFFFu,
         120},
        {"draw_sprite_ext, scaled and mirrored",
         [&] { CallFromSelf("draw_sprite_ext", {m_bitmap, 0, 20, 30, 2, -1, 0, 0x0000FF, 0.5}); },
         {16, 36, 36, 16},
         {32, 32, 20, 20},
         0x7F0000FFu,
         240},
        {"draw_sprite_ext, a turn below the threshold",
         [&] { CallFromSelf("draw_sprite_ext", {m_bitmap, 0, 20, 30, 1, 1, 0.05, 0xFFFFFF, 1}); },
         {18, 28, 28, 18},
         {28, 28, 40, 40},
         0xFFFFFFFFu,
         120},
        {"draw_sprite_ext, turned a quarter",
         [&] { CallFromSelf("draw_sprite_ext", {m_bitmap, 0, 20, 30, 1, 1, 90, 0xFFFFFF, 1}); },
         {18, 18, 30, 30},
         {32, 22, 22, 32},
         0xFFFFFFFFu,
         120},
        {"the instance's own drawing",
         [&] {
             Instance_SetPosition(m_self, 20, 30);
             Instance_SetImageXScale(m_self, 2);
             Instance_SetImageYScale(m_self, -1);
             Instance_DrawSprite(m_self);
         },
         {16, 36, 36, 16},
         {32, 32, 20, 20},
         0xFFFFFFFFu,
         240},
    };
    for (const Case& c : cases) {
        Graphics::Flush();
        c.draw();
        ASSERT_EQ(g_Batcher.count, 4u) << c.road;
        EXPECT_FLOAT_EQ(g_Batcher.quadArea, c.area) << c.road;
        const auto* v = reinterpret_cast<const VertexTextured*>(g_Batcher.staging);
        const float us[4] = {0, 10.0f / 64, 10.0f / 64, 0}, vs[4] = {0, 0, 0.75f, 0.75f};
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(v[i].x, c.x[i], 1e-4) << c.road << " corner " << i;
            EXPECT_NEAR(v[i].y, c.y[i], 1e-4) << c.road << " corner " << i;
            EXPECT_EQ(v[i].u, us[i]) << c.road << " corner " << i;
            EXPECT_EQ(v[i].v, vs[i]) << c.road << " corner " << i;
            EXPECT_EQ(v[i].colour, c.colour) << c.road << " corner " << i;
        }
    }
}

}  // namespace sprite_draw_builtins_test
