// Skeleton sprites drawn on the OpenGL device and the skeleton built-ins on
// an instance showing one: the triangles sent to the batch, the turn about
// the skeleton's origin, the bounds' lines, and a golden image.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "runner/assets/skeleton_instance.h"
#include "runner/assets/skeleton_skin_object.h"
#include "runner/assets/skeleton_sprite.h"
#include "runner/assets/sprite.h"
#include "runner/collections/ds_entry_points.h"
#include "runner/collections/ds_list.h"
#include "runner/core/array/array_thing.h"
#include "runner/core/error/error.h"
#include "runner/core/error/error_exception.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/object/object_base.h"
#include "runner/core/timing.h"
#include "runner/core/value/conversions.h"
#include "runner/draw/sprite/sprite_draw_builtins.h"
#include "runner/gfx/draw_state.h"
#include "runner/gfx/state/render_state_manager.h"
#include "runner/gfx/state/state_block.h"
#include "runner/gfx/texture/texture_pages.h"
#include "runner/instance/instance.h"
#include "runner/instance/motion/instance_motion.h"
#include "runner/skeleton/skeleton.h"
#include "runner/skeleton/skeleton_animation_state.h"
#include "runner/skeleton/skeleton_atlas.h"
#include "runner/skeleton/skeleton_types.h"
#include "tests/draw/shape/shape_test_support.h"
#include "tests/gfx/shader/shader_test_support.h"
#include "tests/support/capturing_console.h"
#include "tests/support/golden_image.h"
#include "tools/gamedata/skeleton_fixture.h"

namespace skeleton_draw_test {

using draw_test::Arg;
using draw_test::OpenBatch;
using draw_test::Outcome;
using draw_test::ShapeTest;

// The fixture's 4 x 2 region "hand" stretched over a 40 x 20 body and a
// 20 x 20 additive glow on the arm; a square bounding box round the root.
const char kJson[] = R"({
  "bones": [ { "name": "root" }, { "name": "arm", "parent": "root", "x": 10, "rotation": 90 } ],
  "slots": [
    { "name": "box", "bone": "root", "attachment": "hitbox" },
    { "name": "body", "bone": "root", "attachment": "hand" },
    { "name": "glow", "bone": "arm", "attachment": "hand", "color": "80ff80ff", "blend": "additive" }
  ],
  "skins": [
    { "name": "default", "attachments": {
        "box": { "hitbox": { "type": "boundingbox", "vertexCount": 4, "vertices": [-20, -20, 20, -20, 20, 20, -20, 20] } },
        "body": { "hand": { "x": 10, "width": 40, "height": 20 } },
        "glow": { "hand": { "x": 15, "width": 20, "height": 20 } } } },
    { "name": "alt", "attachments": { "body": { "hand": { "x": -10, "width": 20, "height": 20 } } } }
  ],
  "animations": {
    "spin": { "bones": { "root": { "rotate": [ { "time": 0, "angle": 0 }, { "time": 1, "angle": -90 } ] } } },
    "idle": { "bones": { "root": { "rotate": [ { "time": 0, "angle": 0 }, { "time": 1, "angle": 0 } ] } } }
  }
})";

// Gives each test a fresh skeleton sprite built from kJson, with a texture made in memory behind
// its atlas page. Instances come from Make and are freed in TearDown. CallOn runs a built-in with
// an instance as its caller, which the inherited Call and Record do not name.
class SkeletonDrawTest : public ShapeTest {
protected:
    // The base class goes first because a texture is created here and needs the device it sets up.
    // The steps after it depend on each other too: the texture must exist before the page record
    // can name it, and the skeleton must be parsed before the sprite takes it over.
    void SetUp() override
    {
        ShapeTest::SetUp();
        // The speed is global, so the old value is kept for TearDown. At 60 frames a second the
        // one-second animations are 60 frames long, which the frame and time checks below rely on.
        m_speed = GameClock_GetFPS(&g_GameClock);
        GameClock_SetFPS(&g_GameClock, 60.0);
        // The page: red in the region's left half, green in its right.
        std::vector<uint32_t> pixels(64 * 32, 0xFF0000FFu);
        // The loop starts at x = 2, half way across the 4-wide region, and leaves the first two
        // columns red.
        for (int32_t y = 0; y < 32; ++y)
            for (int32_t x = 2; x < 64; ++x) pixels[static_cast<size_t>(y * 64 + x)] = 0xFF00FF00u;
        const int32_t texture = GR_Texture_Create(64, 32, 6, pixels.data(), 64 * 32 * 4);
        // With the page hooks emptied, parsing the atlas does not call out to load a page image.
        // They are put back straight after, since they are shared by the whole program.
        const SkelPageHooks saved = g_SkelPageHooks;
        g_SkelPageHooks = SkelPageHooks{};
        auto* skeleton = new CSkeletonSprite();
        // Both lengths leave out the terminating zero that sizeof counts in a string array.
        ASSERT_TRUE(skeleton->ParseLoaded(skeleton_fixture::kAtlas, sizeof skeleton_fixture::kAtlas - 1, kJson,
                                          sizeof kJson - 1, "", nullptr));
        g_SkelPageHooks = saved;
        // No hook gave the page a renderer record, so it is attached by hand; this is how the
        // draws find the texture made above.
        skeleton->atlas->FirstPage()->rendererObject = new SkeletonPageRecord{nullptr, texture, 0};
        auto* sprite = new CSprite();
        sprite->AdoptSkeleton(skeleton);
        sprite->playbackSpeedType = 1;
        // From here on the sprite is known by its id, and Sprite_FreeAll in TearDown disposes of
        // it.
        m_sprite = Sprite_Add(sprite);
    }
    // Runs in the reverse order of the setup. Instances go before the sprites because their
    // skeleton records refer to the sprite's data, and the base class, which the resources still
    // need, goes last.
    void TearDown() override
    {
        for (CInstance* instance : m_instances) {
            // The map entry is looked up by the instance's id, so it has to go while the instance
            // can still be read.
            InstanceIdMap_Remove(instance->i_id);
            instance->PreFree();
            OVObjectBase_Free(instance, false);
        }
        // Cleared so that the next test cannot find a pointer to a record that was just freed.
        CurrentSkeletonInstance = nullptr;
        Sprite_FreeAll();
        Shader_FreeAll();
        GameClock_SetFPS(&g_GameClock, m_speed);
        ShapeTest::TearDown();
    }
    // Makes an instance at (x, y) that shows the test's sprite and can be found by its id. Ids
    // count up from 400000 by the number made so far, so they are unique within a test. The
    // fixture keeps ownership; callers must not free the result.
    CInstance* Make(float x, float y)
    {
        m_instances.push_back(new CInstance(x, y, 400000 + static_cast<int32_t>(m_instances.size()), -1, false));
        Instance_SetSpriteIndex(m_instances.back(), m_sprite);
        InstanceIdMap_Insert(m_instances.back());
        return m_instances.back();
    }
    // A built-in called from the instance.
    static Outcome CallOn(CInstance* self, const char* name, std::vector<Arg> args = {})
    {
        int32_t id = -1;
        EXPECT_TRUE(Builtin_Find(name, &id)) << name;
        // These point into args, which is a parameter of this function and so outlives the call.
        std::vector<RValue*> pointers;
        for (Arg& argument : args) pointers.push_back(argument.value.get());
        Outcome outcome;
        try {
            // The instance is passed as both self and other. A null self is allowed and tests a
            // call made outside an instance.
            Builtin_Call(self, self, outcome.value.get(), static_cast<int32_t>(pointers.size()), id,
                         pointers.data());
        } catch (OVQWLException& exception) {
            // The message is taken out first, because the exception's value is released on the
            // next line and nobody else does so here.
            outcome.error = OVQWLException_GetMessage(exception);
            RValue_Release(&exception.value);
        }
        return outcome;
    }
    // The argument list of draw_skeleton: sprite, animation, skin, frame, x, y, the two scales,
    // angle, colour and alpha. Scales and alpha are fixed at 1, so tests that need a name or
    // another alpha write the list out.
    std::vector<Arg> DrawArgs(double frame, double x, double y, double angle, double colour = 0xFFFFFF)
    {
        return {m_sprite, "", "", frame, x, y, 1, 1, angle, colour, 1};
    }
    int32_t m_sprite = -1;
    // The game speed found by SetUp, not the one the tests run at.
    double m_speed = 0.0;
    std::vector<CInstance*> m_instances;
};

TEST_F(SkeletonDrawTest, RegionsMakeSixVerticesEachAndAnAngleTurnsThemAboutTheSkeletonsOrigin)
{
    const OpenBatch flat = Record("draw_skeleton", DrawArgs(0, 50, 40, 0));
    ASSERT_EQ(flat.kind, PRIMITIVE_TRIANGLE_LIST);
    ASSERT_EQ(flat.format, VERTEX_FORMAT_TEXTURED);
    ASSERT_EQ(flat.textured.size(), 12u) << "two regions; the bounding box draws nothing";
    // The body: 40 x 20 centred 10 right of the root.
    float left = 1e9f, right = -1e9f, top = 1e9f, bottom = -1e9f;
    // Slots are drawn in the order of the data, so the first six vertices are the body's and the
    // last six the glow's. The body's centre is at 50 + 10 = 60, and half its width of 40 either
    // side gives 40..80.
    for (size_t i = 0; i < 6; ++i) {
        left = std::fmin(left, flat.textured[i].x);
        right = std::fmax(right, flat.textured[i].x);
        top = std::fmin(top, flat.textured[i].y);
        bottom = std::fmax(bottom, flat.textured[i].y);
    }
    EXPECT_FLOAT_EQ(left, 40.0f);
    EXPECT_FLOAT_EQ(right, 80.0f);
    EXPECT_FLOAT_EQ(top, 30.0f);
    EXPECT_FLOAT_EQ(bottom, 50.0f);
    EXPECT_EQ(flat.textured[0].colour, 0xFFFFFFFFu);
    // The data writes the colour as red, green, blue, alpha, while a vertex holds alpha in its top
    // byte: 80ff80ff becomes 0xFF80FF80.
    EXPECT_EQ(flat.textured[6].colour, 0xFF80FF80u) << "the glow slot's colour";

    const OpenBatch turned = Record("draw_skeleton", DrawArgs(0, 50, 40, 90));
    ASSERT_EQ(turned.textured.size(), 12u);
    // The flat draw serves as the reference. Its corner at (80, 30) is 30 right of and 10 above
    // the origin, and after the turn it has to be at (50 - 10, 40 - 30) = (40, 10). Positions get
    // a small tolerance for the turn's sine and cosine; the texture coordinate must not change.
    for (size_t i = 0; i < 12; ++i) {
        // Counter-clockwise on screen (y down): (dx, dy) -> (dy, -dx).
        const float dx = flat.textured[i].x - 50, dy = flat.textured[i].y - 40;
        EXPECT_NEAR(turned.textured[i].x, 50 + dy, 1e-3f) << i;
        EXPECT_NEAR(turned.textured[i].y, 40 - dx, 1e-3f) << i;
        EXPECT_FLOAT_EQ(turned.textured[i].u, flat.textured[i].u) << i;
    }
}

TEST_F(SkeletonDrawTest, SlotBlendModesSetTheFactorsOnlyWhileEnabledAndAreRestoredAfter)
{
    g_DrawSwitches.skeletonBlendModes = false;
    EXPECT_EQ(Record("draw_skeleton", DrawArgs(0, 50, 40, 0)).Count(), 12u) << "one batch: no state changed";
    g_DrawSwitches.skeletonBlendModes = true;
    // Record hands back the last batch. The change of blend factors sends the body off first, so
    // just the glow's six vertices are left in it.
    const OpenBatch glow = Record("draw_skeleton", DrawArgs(0, 50, 40, 0));
    EXPECT_EQ(glow.Count(), 6u) << "the additive slot starts a batch of its own";
    // Not premultiplied: additive draws with source alpha and one.
    EXPECT_EQ(g_DeviceStateBlock.srcBlend, 5u);
    EXPECT_EQ(g_DeviceStateBlock.destBlend, 2u);
    // Two different places are read. The device block still holds the factors the glow was drawn
    // with, while the render state manager is already back at 5 for the even states, the sources,
    // and 6 for the odd ones, the destinations.
    for (int32_t state : {6, 7, 34, 35}) EXPECT_EQ(g_RenderStateManager.GetRenderState(state), state % 2 == 0 ? 5u : 6u);
    // The switch is global and is turned off again for the tests that count both regions in one
    // batch.
    g_DrawSwitches.skeletonBlendModes = false;
}

TEST_F(SkeletonDrawTest, TheTintGoesToTheShaderOnceWhileShaderColourAndAlphaStay)
{
    // The tint is added to the output so that the shader really uses it; a GLSL compiler may drop
    // a uniform that has no effect, and there would be nothing to send.
    const char* pixel =
        "#version 330 core\n"
        "uniform sampler2D qw_BaseTexture;\n"
        "uniform vec4 qw_SpineTintBlackColour;\n"
        "in vec4 v_Colour;\n"
        "in vec2 v_TexCoord;\n"
        "out vec4 out_Colour;\n"
        "void main() { out_Colour = texture(qw_BaseTexture, v_TexCoord) * v_Colour + qw_SpineTintBlackColour; }\n";
    // Kept in a named variable because Shader_Load reads through a view of it.
    const ShaderChunkFile file = ShaderChunk_Write({ShaderWith("tint", pixel)});
    ASSERT_TRUE(Shader_Load(file.View()));
    ASSERT_EQ(Call("shader_set", {0}).error, "");
    // The shader counts as current only once pending state has been applied, so the flush comes
    // before the check and before the draws are counted.
    Graphics::Flush();
    ASSERT_NE(g_CurrentShader, nullptr);
    // Sending the tint flushes the batch: two draws that send it once share one.
    Call("draw_skeleton", DrawArgs(0, 50, 40, 0));
    Call("draw_skeleton", DrawArgs(0, 50, 40, 0));
    // Two draws of 12 vertices in one batch. Had the second sent the same tint again, it would
    // have flushed and left 12.
    EXPECT_EQ(g_Batcher.count, 24u);
    // Only the alpha differs from the draws before. The 24 waiting vertices go out under the old
    // tint, and the new draw starts again at 12.
    Call("draw_skeleton", {m_sprite, "", "", 0, 50, 40, 1, 1, 0, 0xFFFFFF, 0.5});
    EXPECT_EQ(g_Batcher.count, 12u) << "a new alpha is a new tint";
    // Goes back to the default shader and sends what is pending while the test's shader still
    // exists; TearDown frees it.
    Call("shader_reset");
    Graphics::Flush();
}

TEST_F(SkeletonDrawTest, DrawTimeOfAnAnimationTheDataLacksDrawsNothing)
{
    EXPECT_EQ(Record("draw_skeleton_time", {m_sprite, "lost", "", 0.5, 50, 40, 1, 1, 0, 0xFFFFFF, 1}).Count(), 0u);
    // The same call with an animation the data has. It shows that the empty result above comes
    // from the name and not from another argument.
    EXPECT_EQ(Record("draw_skeleton_time", {m_sprite, "spin", "", 0.5, 50, 40, 1, 1, 0, 0xFFFFFF, 1}).Count(), 12u);
}

TEST_F(SkeletonDrawTest, TheCollisionDrawTakesTheDrawColourNotItsArgument)
{
    Call("draw_set_colour", {0x00FFFF});
    std::vector<uint32_t> seen;
    // Two argument colours, 0x0000FF and 0xFF0000, neither equal to the yellow draw colour. If the
    // argument were used, at least one channel would differ.
    for (double colour : {255.0, 16711680.0}) {
        const OpenBatch lines =
            Record("draw_skeleton_collision", {m_sprite, "", 0, 50, 40, 1, 1, 0, colour});
        ASSERT_EQ(lines.kind, PRIMITIVE_LINE_LIST);
        // Four edges for the box and four for the square make eight lines of two vertices.
        ASSERT_EQ(lines.Count(), 16u) << "the box, then the square's four edges";
        // The format is not fixed by this test, so the colours are gathered from whichever list
        // holds the vertices.
        for (const VertexColour& v : lines.colour) seen.push_back(v.colour);
        for (const VertexTextured& v : lines.textured) seen.push_back(v.colour);
    }
    // The top byte is masked off because the rule tested here concerns the colour and not the
    // alpha.
    for (uint32_t colour : seen) EXPECT_EQ(colour & 0xFFFFFFu, 0x00FFFFu);
}

TEST_F(SkeletonDrawTest, AnInstanceReadingElevenArgumentsOfFourGetsTheTypeReportNotAStrayRead)
{
    CInstance* hero = Make(50, 40);
    const Outcome outcome = Call("draw_skeleton_instance", {hero->i_id, "", "", 0});
    // Four arguments were passed, so the fifth is the first one absent. It is reported as
    // undefined and counted from 1.
    EXPECT_NE(outcome.error.find("argument 5 incorrect type (undefined)"), std::string::npos) << outcome.error;
    g_ErrorsThrow = false;
    // The complete list of eleven draws both regions, even with errors set not to throw.
    EXPECT_EQ(Record("draw_skeleton_instance", {hero->i_id, "", "", 0, 50, 40, 1, 1, 0, 0xFFFFFF, 1}).Count(), 12u);
    g_ErrorsThrow = true;
}

TEST_F(SkeletonDrawTest, AnimationBuiltinsOfTheCallingInstance)
{
    CInstance* hero = Make(50, 40);
    EXPECT_EQ(RValue_ToReal(CallOn(hero, "skeleton_animation_set", {"idle"}).value.get()), 1.0);
    // Puts the instance in the middle of its animation: 12 frames at 60 a second are the 0.2
    // seconds given to the track below. Without this the reset would have nothing to undo.
    hero->i_imageindex = 12.0f;
    hero->i_framesWrapped = 60.0f;  // the step's animation wrapped past the last frame
    CSkeletonInstance* record = Instance_GetSkeleton(hero);
    record->state->GetCurrent(0)->trackTime = 0.2f;
    // A name the data lacks leaves "idle" playing but still rewinds it, both in the instance's
    // frame numbers and on track 0.
    CallOn(hero, "skeleton_animation_set", {"missing"});
    EXPECT_EQ(hero->i_imageindex, 0.0f);
    EXPECT_EQ(hero->i_framesWrapped, 0.0f) << "the next draw starts at frame 0";
    EXPECT_FLOAT_EQ(record->state->GetCurrent(0)->trackTime, 0.0f) << "track 0 back to its first frame";
    EXPECT_EQ(CallOn(hero, "skeleton_animation_get", {}).value->str->m_pText, std::string("idle"));

    // The position is a fraction of the animation and wraps round: -0.25 becomes 0.75, which is
    // frame 0.75 * 60 = 45.
    CallOn(hero, "skeleton_animation_set_position", {0, -0.25});
    EXPECT_NEAR(RValue_ToReal(CallOn(hero, "skeleton_animation_get_frame", {0}).value.get()), 45.0, 1e-3);
    EXPECT_NEAR(RValue_ToReal(CallOn(hero, "skeleton_animation_get_position", {0}).value.get()), 0.75, 1e-6);
    EXPECT_EQ(RValue_ToReal(CallOn(hero, "skeleton_animation_get_frames", {"spin"}).value.get()), 60.0);
    // The animation has no such event. The answer is then an array holding the single number -1,
    // not an empty array.
    Outcome none = CallOn(hero, "skeleton_animation_get_event_frames", {"spin", "hit"});
    ASSERT_EQ(RValue_Kind(none.value.get()), VALUE_ARRAY);
    EXPECT_EQ(none.value->arr->m_length, 1);
    EXPECT_EQ(RValue_ToReal(&none.value->arr->m_pItems[0]), -1.0);
}

// Only a bitmap sprite can hang on a slot; another kind is refused on the
// error console and makes nothing.
TEST_F(SkeletonDrawTest, AnAttachmentOfASpriteThatIsNoBitmapIsRefusedOnTheErrorConsole)
{
    CInstance* hero = Make(50, 40);
    test_support::CapturingConsole errors;
    tagIConsole* saved = g_ErrorConsole;
    g_ErrorConsole = &errors;
    CSprite* skeleton = Sprite_Get(m_sprite);
    // The refusal names the sprite, so it needs a name here. The pointer is to a literal the
    // sprite does not own, which is why it is set back to null before the sprites are freed.
    skeleton->name = "hero";
    CallOn(hero, "skeleton_attachment_create", {"gem", m_sprite, 0, 0, 0, 1, 1, 0});
    skeleton->name = nullptr;
    // The capturing console is a local variable, so the global must stop pointing at it before the
    // test returns, and it does so before the checks.
    g_ErrorConsole = saved;
    EXPECT_EQ(errors.text, "ERROR: Sprite 'hero' is not valid for use as an attachment (must be a bitmap)\n");
    EXPECT_FALSE(RValue_ToBool(CallOn(hero, "skeleton_attachment_exists", {"gem"}).value.get()));
}

TEST_F(SkeletonDrawTest, SkinAttachmentAndBoundsBuiltinsOfTheCallingInstance)
{
    CInstance* hero = Make(50, 40);
    EXPECT_FALSE(RValue_ToBool(CallOn(hero, "skeleton_attachment_exists", {"hand"}).value.get()))
        << "the skins' attachments do not count";
    CSkeletonInstance* record = Instance_GetSkeleton(hero);
    // Added straight to the instance's record, past the built-in. Its -1 texture does no harm
    // because this test looks the attachment up and sets it but does not draw.
    record->AddCustomAttachment("patch", "page", -1, 4, 4, 0, 0, 1, 1, 0, 0, 1, 1, 0, {1, 1, 1, 1}, false);
    EXPECT_TRUE(RValue_ToBool(CallOn(hero, "skeleton_attachment_exists", {"patch"}).value.get()));

    RefArray* list = Array_Create();
    // The memory is cleared first so that the slot is a valid empty value when the string is
    // stored in it.
    list->m_pItems = static_cast<RValue*>(MM_AllocClear(sizeof(RValue)));
    list->m_length = 1;
    RValue_InitString(&list->m_pItems[0], "alt");
    RValue array;
    array.arr = list;
    array.flags = 0;
    array.kind = VALUE_ARRAY;
    // A new skin called "mine" is made from the listed skin "alt" and comes back as an object, to
    // be passed to skeleton_skin_set in place of a name.
    Outcome made = CallOn(hero, "skeleton_skin_create", {"mine", qwl::Value(array)});
    ASSERT_EQ(RValue_Kind(made.value.get()), VALUE_OBJECT);
    // The result does not tell whether the skin was applied: an object gives -1 and a name gives
    // 1, even a missing name further down. The skin's name on the record is what has to be
    // checked.
    EXPECT_EQ(RValue_ToReal(CallOn(hero, "skeleton_skin_set", {made.value}).value.get()), -1.0)
        << "applied, yet -1";
    EXPECT_STREQ(record->GetSkinName(), "mine");
    EXPECT_EQ(RValue_ToReal(CallOn(hero, "skeleton_skin_set", {"default"}).value.get()), 1.0);
    // A skin the data lacks keeps the skin shown but puts the slots back in the setup pose.
    CallOn(hero, "skeleton_attachment_set", {"body", "patch"});
    EXPECT_STREQ(CallOn(hero, "skeleton_attachment_get", {"body"}).value->str->m_pText, "patch");
    // The patch set just above makes the reset visible: the body's slot returns to "hand" although
    // the skin itself does not change.
    EXPECT_EQ(RValue_ToReal(CallOn(hero, "skeleton_skin_set", {"missing"}).value.get()), 1.0);
    EXPECT_STREQ(record->GetSkinName(), "default");
    EXPECT_STREQ(CallOn(hero, "skeleton_attachment_get", {"body"}).value->str->m_pText, "hand");

    // An index outside the bounds gives a count of 0 and an empty name, so a script can read both
    // entries without a check of its own.
    Outcome bad = CallOn(hero, "skeleton_get_bounds", {-1});
    ASSERT_EQ(RValue_Kind(bad.value.get()), VALUE_ARRAY);
    ASSERT_EQ(bad.value->arr->m_length, 2);
    EXPECT_EQ(RValue_ToReal(&bad.value->arr->m_pItems[0]), 0.0);
    EXPECT_STREQ(bad.value->arr->m_pItems[1].str->m_pText, "");
    Outcome good = CallOn(hero, "skeleton_get_bounds", {0});
    // The count and the name, followed by x and y for each of the square's four corners: 2 + 4 * 2
    // = 10.
    EXPECT_EQ(good.value->arr->m_length, 10);
    EXPECT_EQ(RValue_ToReal(CallOn(hero, "skeleton_get_num_bounds", {}).value.get()), 1.0);
    EXPECT_NE(CallOn(nullptr, "skeleton_get_num_bounds", {}).error.find("must be called in an instance context"),
              std::string::npos);
}

TEST_F(SkeletonDrawTest, DrawSkeletonFromItsOwnInstanceAdvancesThatInstancesState)
{
    CInstance* hero = Make(50, 40);
    CSkeletonInstance* record = Instance_GetSkeleton(hero);
    CallOn(hero, "skeleton_animation_set", {"spin"});
    // The first draw at frame 0 sets the starting point. The second moves the record on by the
    // difference of 6 frames, which at 60 a second is 0.1 seconds of track time.
    CallOn(hero, "draw_skeleton", {m_sprite, "spin", "", 0, 50, 40, 1, 1, 0, 0xFFFFFF, 1});
    CallOn(hero, "draw_skeleton", {m_sprite, "spin", "", 6, 50, 40, 1, 1, 0, 0xFFFFFF, 1});
    EXPECT_FLOAT_EQ(record->lastFrame, 6.0f);
    EXPECT_NEAR(record->state->GetCurrent(0)->trackTime, 0.1f, 1e-5f);

    CInstance* other = Make(0, 0);
    // Frame 12 differs from the hero's 6, so a write to the wrong record would show.
    CallOn(other, "draw_skeleton", {m_sprite, "spin", "", 12, 50, 40, 1, 1, 0, 0xFFFFFF, 1});
    EXPECT_FLOAT_EQ(record->lastFrame, 6.0f) << "another instance's draw leaves it alone";
}

// Each way of drawing the sprite runs from the same starting state and must send the same two
// regions. The ways differ in whether the drawn frame is also stored in the hero's record: that
// takes the hero itself as caller, and even then plain draw_sprite does not do it.
TEST_F(SkeletonDrawTest, EverySpriteDrawRoadDrawsTheSkeletonPosingTheOwnersStateOnlyWhereItShould)
{
    CInstance* hero = Make(50, 40);
    CInstance* stranger = Make(0, 0);
    // Without a sprite the stranger has no skeleton of its own, so its draw has no record to pose.
    Instance_SetSpriteIndex(stranger, -1);
    CSkeletonInstance* record = Instance_GetSkeleton(hero);
    CallOn(hero, "skeleton_animation_set", {"spin"});
    const std::vector<Arg> ext = {m_sprite, 6, 50, 40, 1, 1, 0, 0xFFFFFF, 1};
    // The lambdas capture this test's variables by reference and are run inside the loop below,
    // while those still exist.
    struct Road {
        const char* name;
        std::function<void()> draw;
        bool simple;        // the instance's simple-draw flag
        bool posesTheHero;  // the hero's record takes the frame drawn
    };
    const Road roads[] = {
        {"draw_sprite", [&] { CallOn(hero, "draw_sprite", {m_sprite, 6, 50, 40}); }, true, false},
        {"draw_sprite_ext of its own sprite", [&] { CallOn(hero, "draw_sprite_ext", ext); }, true, true},
        {"draw_sprite_ext from another", [&] { CallOn(stranger, "draw_sprite_ext", ext); }, true, false},
        {"draw_self", [&] { CallOn(hero, "draw_self"); }, true, true},
        {"default drawing", [&] { Instance_DrawSprite(hero); }, false, true},
        {"default drawing, simple", [&] { Instance_DrawSprite(hero); }, true, true},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        hero->i_imageindex = 6.0f;
        // An alpha other than 1 rules out simple drawing. The flag is worked out from the
        // instance's fields when asked, so it has to be updated after the alpha changes.
        hero->i_imagealpha = road.simple ? 1.0f : 0.5f;
        Instance_UpdateSimpleDrawFlag(hero);
        // Set to 0 so that a 6 after the draw can come only from the road just taken. The flush
        // does the same for the vertex count.
        record->lastFrame = 0.0f;
        Graphics::Flush();
        road.draw();
        EXPECT_EQ(g_Batcher.count, 12u) << "two regions";
        EXPECT_FLOAT_EQ(record->lastFrame, road.posesTheHero ? 6.0f : 0.0f);
        EXPECT_EQ(CurrentSkeletonInstance, nullptr) << "no instance is left current";
    }
    // The vertices can be read here because nothing has flushed since the last road, the simple
    // default drawing.
    const auto* vertices = reinterpret_cast<const VertexTextured*>(g_Batcher.staging);
    EXPECT_EQ(vertices[0].colour, 0xFFFFFFFFu) << "the simple form draws opaque white";

    // The frames the animation wrapped past are taken by the next draw only:
    // from frame 6 to 2 + 60 the animation runs on 56 frames, not back 4.
    const float before = record->state->GetCurrent(0)->trackTime;
    // The frame to reach is 2 + 60 = 62 and the last one drawn was 6, so the track advances 56 /
    // 60 of a second.
    hero->i_imageindex = 2.0f;
    hero->i_framesWrapped = 60.0f;
    hero->i_imagealpha = 0.5f;
    Instance_UpdateSimpleDrawFlag(hero);
    Instance_DrawSprite(hero);
    EXPECT_NEAR(record->state->GetCurrent(0)->trackTime, before + 56.0f / 60.0f, 1e-4f);
    EXPECT_EQ(hero->i_framesWrapped, 0.0f);
    // The frame is still 2 and no wrapped frames remain. The time stays put only if the first draw
    // stored 2, and not 62, as the last frame.
    Instance_DrawSprite(hero);
    EXPECT_NEAR(record->state->GetCurrent(0)->trackTime, before + 56.0f / 60.0f, 1e-4f) << "taken once";
}

// The shared fixture's skeleton as a sprite whose one page has no texture.
int32_t FixtureSpriteWithoutTextures()
{
    // As in SetUp the hooks are emptied for the parse, but here the page gets no renderer record
    // afterwards, which is what leaves it without a texture. The fixture's TearDown frees the
    // sprite with the rest.
    const SkelPageHooks saved = g_SkelPageHooks;
    g_SkelPageHooks = SkelPageHooks{};
    auto* skeleton = new CSkeletonSprite();
    EXPECT_TRUE(skeleton->ParseLoaded(skeleton_fixture::kAtlas, sizeof skeleton_fixture::kAtlas - 1,
                                      skeleton_fixture::kJson, sizeof skeleton_fixture::kJson - 1, "", nullptr));
    g_SkelPageHooks = saved;
    auto* sprite = new CSprite();
    sprite->AdoptSkeleton(skeleton);
    return Sprite_Add(sprite);
}

TEST_F(SkeletonDrawTest, TheInformationStructDescribesTheAtlasAnimationsSkinsBonesAndSlots)
{
    const int32_t hero = FixtureSpriteWithoutTextures();
    Outcome info = Call("sprite_get_info", {hero});
    ASSERT_EQ(RValue_Kind(info.value.get()), VALUE_OBJECT);
    OVObjectBase* object = info.value->obj;
    // These helpers read members of the returned struct without crashing on one that is absent or
    // of another kind. They give back a value that matches no expectation, -999, "?" or a short
    // list, so the check fails with the key's name instead.
    const auto member = [](OVObjectBase* from, const char* key) { return OVObjectBase_FindMember(from, key); };
    const auto real = [&](OVObjectBase* from, const char* key) {
        const RValue* value = member(from, key);
        EXPECT_NE(value, nullptr) << key;
        return value != nullptr ? RValue_ToReal(value) : -999.0;
    };
    const auto text = [&](const RValue* value) {
        return value != nullptr && RValue_Kind(value) == VALUE_STRING ? std::string(value->str->m_pText) : "?";
    };
    const auto texts = [&](const char* key) {
        std::vector<std::string> list;
        const RValue* array = member(object, key);
        if (array == nullptr || RValue_Kind(array) != VALUE_ARRAY) return list;
        for (int32_t i = 0; i < array->arr->m_length; ++i) list.push_back(text(&array->arr->m_pItems[i]));
        return list;
    };
    EXPECT_EQ(real(object, "type"), 2);
    // A skeleton has no fixed number of images; the largest 32-bit integer, 0x7fffffff, is
    // reported in their place, the same value set on the bare sprite below.
    EXPECT_EQ(real(object, "num_subimages"), 2147483647.0);
    EXPECT_FALSE(OVObjectBase_HasVar(object, "frames"));
    EXPECT_EQ(real(object, "num_atlas"), 1);
    const RValue* textures = member(object, "atlas_textures");
    ASSERT_EQ(RValue_Kind(textures), VALUE_ARRAY);
    ASSERT_EQ(textures->arr->m_length, 1);
    EXPECT_EQ(RValue_ToReal(&textures->arr->m_pItems[0]), -1) << "a page without a texture";
    EXPECT_EQ(RValue_Kind(member(object, "premultiplied")), VALUE_BOOL);
    EXPECT_EQ(texts("animation_names"), (std::vector<std::string>{"swing", "raise", "wave"}));
    EXPECT_EQ(texts("skin_names"), (std::vector<std::string>{"default", "red"}));

    const RValue* bones = member(object, "bones");
    ASSERT_EQ(RValue_Kind(bones), VALUE_ARRAY);
    // Bones come in the order of the data, the parent before its child, so index 0 is the root and
    // index 1 the arm.
    ASSERT_EQ(bones->arr->m_length, 2);
    OVObjectBase* root = bones->arr->m_pItems[0].obj;
    OVObjectBase* arm = bones->arr->m_pItems[1].obj;
    EXPECT_EQ(RValue_Kind(member(root, "parent")), VALUE_UNDEFINED);
    EXPECT_EQ(text(member(arm, "parent")), "root");
    EXPECT_EQ(text(member(arm, "name")), "arm");
    const struct {
        const char* key;
        double value;
    } armValues[] = {{"index", 1}, {"length", 10}, {"x", 5}, {"y", 0}, {"rotation", 90}, {"scale_x", 1},
                     {"scale_y", 1}, {"shear_x", 0}, {"shear_y", 0}, {"transform_mode", 0}};
    for (const auto& row : armValues) EXPECT_EQ(real(arm, row.key), row.value) << row.key;
    EXPECT_EQ(real(root, "x"), 10);

    const RValue* slots = member(object, "slots");
    ASSERT_EQ(RValue_Kind(slots), VALUE_ARRAY);
    ASSERT_EQ(slots->arr->m_length, 3);
    OVObjectBase* box = slots->arr->m_pItems[0].obj;
    OVObjectBase* hand = slots->arr->m_pItems[2].obj;
    EXPECT_EQ(text(member(hand, "bone")), "arm");
    EXPECT_EQ(text(member(hand, "attachment")), "hand");
    EXPECT_EQ(real(hand, "index"), 2);
    EXPECT_EQ(real(hand, "red"), 1);
    // Colour bytes are reported as fractions of 255, so 128 comes out a little above one half.
    EXPECT_NEAR(real(hand, "green"), 128.0 / 255.0, 1e-6);
    EXPECT_EQ(real(hand, "blend_mode"), 1);
    EXPECT_NEAR(real(hand, "dark_blue"), 0x30 / 255.0, 1e-6);
    EXPECT_FALSE(OVObjectBase_HasVar(box, "dark_red")) << "no dark colour";
    EXPECT_TRUE(OVObjectBase_HasVar(hand, "dark_red"));
    const RValue* handNames = member(hand, "attachments");
    ASSERT_EQ(RValue_Kind(handNames), VALUE_ARRAY);
    ASSERT_EQ(handNames->arr->m_length, 2);
    EXPECT_EQ(text(&handNames->arr->m_pItems[0]), "blade");
    EXPECT_EQ(text(&handNames->arr->m_pItems[1]), "hand");
    // Present but undefined, which is different from "frames" above, which is absent. A script
    // that tests for the member gets a different answer in the two cases.
    for (const char* key : {"nineslice", "frame_info", "messages"}) {
        ASSERT_NE(member(object, key), nullptr) << key;
        EXPECT_EQ(RValue_Kind(member(object, key)), VALUE_UNDEFINED) << key;
    }

    // A skeleton sprite whose skeleton did not load gets no skeleton members.
    auto* bare = new CSprite();
    // The kind alone marks it as a skeleton sprite; no skeleton is attached, as after a failed
    // load.
    bare->kind = SPRITE_KIND_SKELETON;
    bare->frameCount = 0x7fffffff;
    Outcome none = Call("sprite_get_info", {Sprite_Add(bare)});
    for (const char* key : {"num_atlas", "animation_names", "frames"})
        EXPECT_FALSE(OVObjectBase_HasVar(none.value->obj, key)) << key;
}

TEST_F(SkeletonDrawTest, FlushingAndPrefetchingTouchTheAtlasPagesAndEndWithoutAResult)
{
    const int32_t untextured = FixtureSpriteWithoutTextures();
    auto* bare = new CSprite();
    bare->kind = SPRITE_KIND_SKELETON;
    bare->frameCount = 0x7fffffff;
    const int32_t noSkeleton = Sprite_Add(bare);
    test_support::CapturingConsole debug;
    tagIConsole* saved = g_DebugConsole;
    g_DebugConsole = &debug;
    // An empty line stands for a call that prints nothing, which is what a page with a texture
    // gives.
    struct Case {
        const char* name;
        int32_t sprite;
        const char* line;  // after "<name>: ", with the id
    };
    const Case cases[] = {
        {"sprite_flush", m_sprite, ""},
        {"sprite_prefetch", m_sprite, ""},
        {"sprite_flush", untextured, "spine sprite atlas texture not valid"},
        {"sprite_prefetch", untextured, "spine sprite atlas texture not valid"},
        {"sprite_prefetch", noSkeleton, "spine sprite does not have skeleton"},
    };
    for (const Case& c : cases) {
        // The console collects text across calls, so it is emptied for each row and the whole
        // output can be compared.
        debug.text.clear();
        EXPECT_EQ(Num(c.name, {c.sprite}), -1) << c.name;
        const std::string expected = *c.line == '\0' ? std::string()
                                                      : std::string(c.name) + ": " + c.line + " (sprite id " +
                                                            std::to_string(c.sprite) + ")\n";
        EXPECT_EQ(debug.text, expected) << c.name << " " << c.sprite;
    }
    // The first skeleton sprite of a list ends it.
    RefArray* list = Array_Create();
    list->m_pItems = static_cast<RValue*>(MM_AllocClear(sizeof(RValue) * 2));
    list->m_length = 2;
    RValue_InitReal(&list->m_pItems[0], untextured);
    // No sprite has the id 5000. Had the loop gone on to it, a second message could appear, and
    // the exact comparison below would fail.
    RValue_InitReal(&list->m_pItems[1], 5000);
    RValue array;
    array.arr = list;
    array.flags = 0;
    array.kind = VALUE_ARRAY;
    debug.text.clear();
    EXPECT_EQ(Num("sprite_prefetch_multi", {qwl::Value(array)}), -1);
    EXPECT_EQ(debug.text, "sprite_prefetch_multi: spine sprite atlas texture not valid (sprite id " +
                              std::to_string(untextured) + ")\n")
        << "the missing sprite after it is not reached";
    // Put back before the local console goes out of scope.
    g_DebugConsole = saved;
}

TEST_F(SkeletonDrawTest, SlotsUnderAPointAreListedTopmostFirst)
{
    CInstance* hero = Make(50, 40);
    const int32_t list = DsList_Create();
    struct Case {
        float x, y;
        std::vector<std::string> slots;
    };
    // The glow stands up the arm (10 right of the root, turned 90 degrees).
    for (const Case& c : {Case{62, 40, {"body", "box"}}, Case{62, 25, {"glow", "box"}}, Case{90, 90, {}}}) {
        // The list is refilled by each call and not added to: the same list serves three points,
        // and the last must leave it empty. With the root at (50, 40), the glow covers 50..70 by
        // 15..35, the body 40..80 by 30..50 and the box 30..70 by 20..60. So (62, 25) is in the
        // glow and the box but above the body. The box slot counts although it is not drawn.
        CallOn(hero, "skeleton_find_slot", {c.x, c.y, list});
        CDS_List* found = DsList_Get(list);
        ASSERT_NE(found, nullptr);
        std::vector<std::string> names;
        for (int32_t i = 0; i < found->Size(); ++i) names.emplace_back(found->Get(i)->str->m_pText);
        EXPECT_EQ(names, c.slots) << c.x << ", " << c.y;
    }
    // The list id is checked even though the instance is valid, and the error names the data
    // structure.
    EXPECT_EQ(CallOn(hero, "skeleton_find_slot", {0, 0, 999}).error, "Data structure with index does not exist.");

    // Without an instance a record is made for the question and freed after it.
    Sprite_Get(m_sprite)->skeleton->FindSlotsAt(nullptr, nullptr, nullptr, 0, 50, 40, 1, 1, 0, 62, 25, list);
    // The previous point left the list empty, so these two, the glow and the box at (62, 25), come
    // from the call without an instance.
    EXPECT_EQ(DsList_Get(list)->Size(), 2);
}

TEST_F(SkeletonDrawTest, GoldenImageOfTheSkeletonFlatTurnedAndInTheAltSkin)
{
    Call("draw_skeleton", DrawArgs(0, 40, 30, 0));
    Call("draw_skeleton", DrawArgs(0, 100, 60, 45));
    // The alt skin puts a 20 x 20 body 10 left of the root instead of the wide one to its right,
    // and the half alpha shows how it blends with the background.
    Call("draw_skeleton", {m_sprite, "", "alt", 0, 40, 75, 1, 1, 0, 0xFFFFFF, 0.5});
    golden::Expect("skeleton_draw", ReadFrame(), kWidth, kHeight);
}

}  // namespace skeleton_draw_test
