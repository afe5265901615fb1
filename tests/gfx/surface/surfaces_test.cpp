// Surfaces through their built-ins on the OpenGL device: drawing into
// surfaces at several nestings and reading the pixels back, copies, the
// messages of misuse, the two stacks' limits, and golden images of the
// draw_surface forms.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "runner/bindings/builtin_registry.h"
#include "runner/core/error/error.h"
#include "runner/core/error/error_exception.h"
#include "runner/debug/debugger_link.h"
#include "runner/draw/graphics_fast_entries.h"
#include "runner/gamedata/game_data.h"
#include "runner/gfx/batcher/textured_quads.h"
#include "runner/gfx/gfx_builtins_internal.h"
#include "runner/gfx/gr_device.h"
#include "runner/gfx/gr_frame.h"
#include "runner/gfx/gr_view.h"
#include "runner/gfx/surface/surface_builtins.h"
#include "runner/gfx/surface/surfaces.h"
#include "runner/gfx/texture/texture.h"
#include "runner/gfx/texture/texture_load_manager.h"
#include "runner/gfx/texture/texture_pages.h"
#include "runner/script/builtin_table.h"
#include "tests/gfx/batcher/batcher_test_support.h"
#include "tests/support/golden_image.h"

namespace {

// What one built-in call left behind, copied into plain types so the call's RValue can be released
// before a test looks at it. An empty error means nothing was thrown. real carries a number, a
// reference's index or a 64-bit integer, and stays 0 for an array or for undefined; items is
// filled for arrays alone.
struct SurfaceOutcome {
    double real = 0.0;
    int32_t kind = -1;
    std::string error;
    std::vector<double> items;
};

// Fixture that drives the surface code the way game code does, by built-in name. It relies on the
// stack being unwound between tests, since targets, surfaces and the built-in table are all
// process-wide state.
class Surfaces : public BatcherTest {
protected:
    void SetUp() override
    {
        BatcherTest::SetUp();
        // The table is emptied before the groups register, so registration starts from nothing
        // whatever an earlier test left in it.
        Builtin_FreeTable();
        BuiltinRegistry_RegisterGroups();
        // With this set, an error raised by a built-in arrives as an OVQWLException, which Call
        // turns into a message the tests can compare.
        g_ErrorsThrow = true;
    }
    void TearDown() override
    {
        while (GR_Surface_GetStackDepth() > 0) GR_Surface_ResetTarget();
        // Tear-down runs backwards through SetUp: targets are popped first, so that no surface is
        // still bound when all of them are freed, and the base fixture goes last.
        GR_Surface_FreeAll();
        Builtin_FreeTable();
        BatcherTest::TearDown();
    }

    static RValue Num(double real)
    {
        RValue value;
        RValue_InitReal(&value, real);
        return value;
    }
    static RValue Text(const char* text)
    {
        RValue value;
        RValue_InitString(&value, text);
        return value;
    }

    // Looks the built-in up by name, runs its routine and flattens the result. The arguments are
    // released here, so a string made by Text is handed over by the call and must not be used
    // afterwards.
    SurfaceOutcome Call(const char* name, std::vector<RValue> args = {})
    {
        int32_t id = -1;
        EXPECT_TRUE(Builtin_Find(name, &id)) << name;
        SurfaceOutcome outcome;
        RValue result;
        // Starting from undefined keeps real at 0 when the routine throws before it sets a result.
        // Target and Reset depend on that: after an error their comparison with 1.0 fails.
        RValue_InitUndefined(&result);
        CurrentBuiltinScope running(Builtin_Row(id));
        try {
            Builtin_Row(id)->routine(result, nullptr, nullptr, static_cast<int32_t>(args.size()), args.data());
        } catch (OVQWLException& exception) {
            // The message goes into outcome's own string before the exception's value is released
            // on the next line.
            outcome.error = OVQWLException_GetMessage(exception);
            RValue_Release(&exception.value);
        }
        outcome.kind = RValue_Kind(&result);
        // Array elements are read as reals without looking at their kind, so this suits built-ins
        // that return arrays of plain numbers.
        if (outcome.kind == VALUE_ARRAY) {
            for (int32_t i = 0; i < result.arr->m_length; ++i) outcome.items.push_back(result.arr->m_pItems[i].real);
        } else if (outcome.kind == VALUE_REF) {
            // A handle may come back as a reference instead of a number; taking its index lets
            // callers treat both alike.
            outcome.real = RValue_RefIndex(&result);
        } else if (outcome.kind == VALUE_REAL) {
            outcome.real = result.real;
        } else if (outcome.kind == VALUE_INT64) {
            // A double holds integers exactly up to 2^53, so a 32-bit pixel word comes through
            // this conversion unchanged.
            outcome.real = static_cast<double>(result.v64);
        }
        RValue_Release(&result);
        for (RValue& arg : args) RValue_Release(&arg);
        return outcome;
    }

    // Makes a surface through the built-in. A failure is recorded but does not stop the test, and
    // the id returned is then 0.
    int32_t Create(int32_t width, int32_t height)
    {
        const SurfaceOutcome made = Call("surface_create", {Num(width), Num(height)});
        EXPECT_EQ(made.error, "");
        return static_cast<int32_t>(made.real);
    }

    // The 0xAABBGGRR word at (x, y) of a surface, read through surface_getpixel_ext.
    uint32_t Pixel(int32_t surface, int32_t x, int32_t y)
    {
        const SurfaceOutcome read = Call("surface_getpixel_ext", {Num(surface), Num(x), Num(y)});
        EXPECT_EQ(read.error, "");
        // The cast goes through int64_t because a word such as 0xFF0000FF does not fit in int32_t,
        // and converting a negative double straight to an unsigned type is undefined; by this
        // route -1 would become 0xFFFFFFFF.
        return static_cast<uint32_t>(static_cast<int64_t>(read.real));
    }

    // Returns the outcome rather than checking it, so a test can wrap it in ASSERT_TRUE and stop
    // before it draws to the wrong target.
    bool Target(int32_t surface) { return Call("surface_set_target", {Num(surface)}).real == 1.0; }
    void Reset() { EXPECT_EQ(Call("surface_reset_target").real, 1.0); }
};

TEST_F(Surfaces, NestedTargetsDrawWhereAskedAndRestoreTheOuterSetUp)
{
    const int32_t outer = Create(16, 16);
    const int32_t inner = Create(8, 8);
    ASSERT_TRUE(Target(outer));
    Graphics::Clear(kBatcherRed, 1.0f, 0, 3);
    // The quads here take two corners, the right and bottom edges excluded: this one covers pixels
    // 2 to 5 both ways.
    ColourQuad(2, 2, 6, 6, kBatcherGreen);
    ASSERT_TRUE(Target(inner));
    Graphics::Clear(kBatcherBlue, 1.0f, 0, 3);
    ColourQuad(1, 1, 3, 3, kBatcherWhite);
    ASSERT_TRUE(Target(inner));  // the same target again still pushes
    EXPECT_EQ(GR_Surface_GetStackDepth(), 3);
    Reset();
    // The inner surface was pushed twice, so one pop uncovers its first entry and this quad must
    // land in its bottom right corner, at pixel (7, 7).
    ColourQuad(6, 6, 8, 8, kBatcherGreen);  // still the inner surface
    Reset();
    ColourQuad(10, 10, 14, 14, kBatcherWhite);  // back on the outer one, in its pixels
    Reset();
    EXPECT_EQ(GR_Surface_GetStackDepth(), 0);
    ColourQuad(40, 30, 44, 34, kBatcherGreen);  // and the frame in its own

    // Each quad is sampled inside, and the cleared colour beside it. (12, 12) of the outer surface
    // proves the quad drawn after the pops used the outer surface's coordinates, and (15, 15) that
    // it stopped at 14.
    struct Case {
        int32_t surface, x, y;
        uint32_t colour;
    } cases[] = {{outer, 0, 0, kBatcherRed},   {outer, 3, 3, kBatcherGreen}, {outer, 12, 12, kBatcherWhite},
                 {outer, 15, 15, kBatcherRed}, {inner, 0, 0, kBatcherBlue},  {inner, 2, 2, kBatcherWhite},
                 {inner, 7, 7, kBatcherGreen}, {inner, 4, 4, kBatcherBlue}};
    for (const Case& c : cases)
        EXPECT_EQ(Pixel(c.surface, c.x, c.y), c.colour) << c.surface << " at " << c.x << ", " << c.y;
    const std::vector<uint32_t> frame = ReadFrame();
    EXPECT_EQ(PixelAt(frame, 42, 32), kBatcherGreen);
    // (12, 12) was painted white on the outer surface; black here shows that none of that drawing
    // reached the frame.
    EXPECT_EQ(PixelAt(frame, 12, 12), kBatcherBlack);
    // surface_getpixel drops alpha.
    EXPECT_EQ(Call("surface_getpixel", {Num(outer), Num(3), Num(3)}).real, 0x00FF00);
}

TEST_F(Surfaces, MakingFreeingAndResizingAreGraphicsEventsOfAGameBuiltForDebugging)
{
    // The hooks are global, so they are kept here and put back at the end for the tests that
    // follow.
    const DebugLinkHooks saved = g_DebugLinkHooks;
    g_DebugLinkHooks.serviceServer = [] {};  // a server exists to take the events
    g_DebugLink.events.clear();
    // Drains the queue: it returns the texts gathered so far, checks that each has category 4, and
    // clears the list, so the next call sees only newer events.
    const auto events = [] {
        std::vector<std::string> texts;
        for (const DebugEvent& event : g_DebugLink.events) {
            EXPECT_EQ(event.category, 4u) << event.text;
            texts.push_back(event.text);
        }
        g_DebugLink.events.clear();
        return texts;
    };
    const int32_t surface = Create(24, 10);
    EXPECT_EQ(Call("surface_resize", {Num(surface), Num(30), Num(12)}).real, 1.0);
    ASSERT_TRUE(Target(surface));
    // A refused resize must leave no event. The list compared below has only the resize to 30x12,
    // and freeing -1 adds nothing to it either.
    EXPECT_NE(Call("surface_resize", {Num(surface), Num(8), Num(8)}).error, "") << "a target is not resized";
    Reset();
    Call("surface_free", {Num(surface)});
    Call("surface_free", {Num(-1)});
    const std::string id = std::to_string(surface);
    EXPECT_EQ(events(), (std::vector<std::string>{"Create 24x10 surface (id " + id + ")",
                                                  "Resize surface to 30x12 (id " + id + ")",
                                                  "Free surface (id " + id + ")"}));
    g_GameHeader.debugByte = 1;  // a release build reports none
    Call("surface_free", {Num(Create(4, 4))});
    // Both the creation and the freeing of the 4x4 surface must be silent, not just the freeing.
    EXPECT_TRUE(events().empty());
    g_GameHeader.debugByte = 0;
    g_DebugLinkHooks = saved;
}

TEST_F(Surfaces, TheCompiledCodesDirectTargetEntryBindsSlotZero)
{
    const int32_t surface = Create(8, 8);
    // This entry is called directly instead of through a built-in, yet it has to leave the same
    // state: slot 0 reports the surface, and an ordinary reset pops it.
    GR_Surface_SetTargetSingle(surface);
    EXPECT_EQ(Call("surface_get_target").real, surface);
    EXPECT_EQ(Call("surface_get_target_ext", {Num(0)}).real, surface);
    Reset();
}

TEST_F(Surfaces, ApplicationSurfaceCarriesTheFrame)
{
    const int32_t app = GR_Surface_EnsureApplicationSurface(32, 24);
    ASSERT_GE(app, 0);
    // Asking again at an unchanged size must return the same surface, not a second one.
    EXPECT_EQ(GR_Surface_EnsureApplicationSurface(32, 24), app);
    // Game code cannot free it; surface_resize only asks for a new size, taken at the next drawing.
    EXPECT_EQ(Call("surface_free", {Num(app)}).error, "");
    EXPECT_TRUE(GR_Surface_Exists(app));
    EXPECT_EQ(Call("surface_resize", {Num(app), Num(16), Num(12)}).real, 1.0);
    // The resize call answered 1 but the width is still 32. The next Ensure call applies the
    // request, and the requested 16 wins over the 32 passed to it, while the id stays the same.
    EXPECT_EQ(GR_Surface_GetWidth(app), 32);
    EXPECT_EQ(GR_Surface_EnsureApplicationSurface(32, 24), app);
    EXPECT_EQ(GR_Surface_GetWidth(app), 16);
    ASSERT_TRUE(Target(app));
    Graphics::Clear(kBatcherBlue, 1.0f, 0, 3);
    ColourQuad(4, 4, 8, 8, kBatcherWhite);
    Reset();
    // Drawn to the frame scaled four times, as room drawing puts it in the window.
    GR_Surface_DrawStretched(app, 0, 0, kWidth, kHeight, 0xFFFFFF, 1.0f);
    const std::vector<uint32_t> frame = ReadFrame();
    // The surface is 16 x 12 by now and fills a 64 x 48 frame. The white quad from 4 to 8
    // therefore covers 16 to 32: (20, 20) is inside it, and column 34 is just past its right edge.
    EXPECT_EQ(PixelAt(frame, 2, 2), kBatcherBlue);
    EXPECT_EQ(PixelAt(frame, 20, 20), kBatcherWhite);
    EXPECT_EQ(PixelAt(frame, 34, 20), kBatcherBlue);
    // The second argument lets this call free the application surface, which surface_free left
    // alone above.
    GR_Surface_Free(app, true);
    EXPECT_FALSE(GR_Surface_Exists(app));
}

TEST_F(Surfaces, CopiesAgreeWithWhatWasDrawn)
{
    const int32_t source = Create(8, 8);
    const int32_t copy = Create(16, 16);
    ASSERT_TRUE(Target(source));
    Graphics::Clear(kBatcherBlue, 1.0f, 0, 3);
    ColourQuad(0, 0, 4, 4, kBatcherWhite);
    Reset();
    ASSERT_TRUE(Target(copy));
    Graphics::Clear(kBatcherBlack, 1.0f, 0, 3);
    Reset();
    // The whole source goes to (8, 0), so its white quarter covers columns 8 to 11 and rows 0 to 3
    // of the copy, with blue from (12, 4) on.
    EXPECT_EQ(Call("surface_copy", {Num(copy), Num(8), Num(0), Num(source)}).error, "");
    // The part starts at (2, 2) of the source, where only two more columns and rows are white.
    // Placed at (0, 8), it is white at (1, 9), blue at (2, 10), and ends before (4, 12).
    EXPECT_EQ(Call("surface_copy_part", {Num(copy), Num(0), Num(8), Num(source), Num(2), Num(2), Num(4), Num(4)}).error,
              "");
    struct Case {
        int32_t x, y;
        uint32_t colour;
    } cases[] = {{8, 0, kBatcherWhite},  {11, 3, kBatcherWhite}, {12, 4, kBatcherBlue}, {15, 7, kBatcherBlue},
                 {0, 8, kBatcherWhite},  {1, 9, kBatcherWhite},  {2, 10, kBatcherBlue}, {3, 11, kBatcherBlue},
                 {4, 12, kBatcherBlack}, {0, 0, kBatcherBlack}};
    for (const Case& c : cases) EXPECT_EQ(Pixel(copy, c.x, c.y), c.colour) << c.x << ", " << c.y;
    // Copying must not leave a target of its own on the stack.
    EXPECT_EQ(GR_Surface_GetStackDepth(), 0);
    // A read that hangs over the left edge keeps the asked width, zero where it leaves the surface.
    uint8_t* row = GR_Surface_ReadPixels(GR_Surface_GetTexture(source), -3, 0, 5, 1);
    ASSERT_NE(row, nullptr);
    // One word per pixel: words[0] is x = -3, words[2] is x = -1, and words[3] is x = 0, the first
    // real pixel of the source.
    const uint32_t* words = reinterpret_cast<const uint32_t*>(row);
    EXPECT_EQ(words[0], 0u);
    EXPECT_EQ(words[2], 0u);
    EXPECT_EQ(words[3], kBatcherWhite);
    // The caller owns the returned array and has to free it with delete[].
    delete[] row;
    // A read starting at x = 8 of an 8-pixel-wide surface has no pixel in common with it, and
    // gives null instead of a block of zeros.
    EXPECT_EQ(GR_Surface_ReadPixels(GR_Surface_GetTexture(source), 8, 0, 2, 2), nullptr);
}

TEST_F(Surfaces, MisuseIsReportedAndChangesNothing)
{
    const int32_t surface = Create(8, 8);
    // Messages are compared whole, trailing newline included, and an empty one means the call must
    // pass without an error. Id 55 stands for a surface that was never made. The last row puts the
    // global texture scale back to 1 after the row that sets it to 2.
    struct Case {
        const char* name;
        std::vector<double> args;
        const char* error;
    } cases[] = {
        {"surface_create",
         {0, 10},
         "Can't create a surface with either a width or height with a value less than or equal to zero"},
        {"surface_create", {8, 8, 7}, "Surface can't be created with format 7\n"},
        {"surface_create_ext", {1, 1, 1}, "surface_create_ext() not supported"},
        {"surface_free", {-1}, ""},
        {"surface_reset_target",
         {},
         "Unbalanced surface stack. you are trying to pop a surface that has not been set."},
        {"surface_set_target", {55}, "Trying to set a surface target that does not exist."},
        {"draw_surface", {55, 0, 0}, "Trying to use non-existing surface."},
        {"draw_surface_part", {55, 0, 0, 1, 1, 0, 0}, "Trying to use non-existing surface."},
        {"surface_resize", {static_cast<double>(surface), 9000, 100}, "Invalid surface dimensions"},
        {"surface_resize", {55, 10, 10}, "Surface does not exist"},
        {"texture_global_scale",
         {3},
         "texture global scale needs to be a positive power of 2 integer (i.e. 1, 2, 4, 8....)"},
        {"texture_global_scale",
         {0},
         "texture global scale needs to be a positive power of 2 integer (i.e. 1, 2, 4, 8....)"},
        {"texture_global_scale", {2}, ""},
        {"texture_global_scale", {1}, ""},
    };
    for (const Case& c : cases) {
        std::vector<RValue> args;
        for (double a : c.args) args.push_back(Num(a));
        EXPECT_EQ(Call(c.name, args).error, c.error) << c.name;
    }
    EXPECT_EQ(Call("surface_exists", {Text("not a surface")}).real, 0.0);
    EXPECT_EQ(Call("surface_exists", {Num(surface)}).real, 1.0);
    // Slots that do not exist, and the queries on a missing surface below, answer -1 without
    // raising an error, unlike the drawing and target calls in the table.
    EXPECT_EQ(Call("surface_get_target_ext", {Num(-1)}).real, -1.0);
    EXPECT_EQ(Call("surface_get_target_ext", {Num(4)}).real, -1.0);
    EXPECT_EQ(Call("surface_get_width", {Num(55)}).real, -1.0);
    EXPECT_EQ(Call("surface_get_texture", {Num(55)}).real, -1.0);

    ASSERT_TRUE(Target(surface));
    EXPECT_EQ(Call("surface_get_target").real, surface);
    EXPECT_EQ(Call("surface_free", {Num(surface)}).error,
              "Surface in use via surface_set_target(). It can not be freed until it has been removed from the surface "
              "stack.");
    EXPECT_EQ(Call("surface_resize", {Num(surface), Num(4), Num(4)}).error,
              "Surface in use via surface_set_target(). It can not be resized until it has been removed from the "
              "surface stack.");
    Reset();
    // The refused free and resize must leave the surface alive, so that it can still be freed
    // normally at the end of the test.
    EXPECT_TRUE(GR_Surface_Exists(surface));

    // A float surface resized comes back as RGBA8.
    const int32_t floats = static_cast<int32_t>(Call("surface_create", {Num(4), Num(4), Num(10)}).real);
    EXPECT_EQ(Call("surface_get_format", {Num(floats)}).real, 10.0);
    EXPECT_EQ(Call("surface_resize", {Num(floats), Num(6), Num(5)}).real, 1.0);
    EXPECT_EQ(Call("surface_get_format", {Num(floats)}).real, 6.0);
    EXPECT_EQ(Call("surface_get_height", {Num(floats)}).real, 5.0);
    // A file that cannot be written raises no error, whereas an unsuitable format, checked below,
    // does.
    EXPECT_EQ(Call("surface_save", {Num(surface), Text("/nonexistent/x.png")}).error, "");
    const int32_t r16 = static_cast<int32_t>(Call("surface_create", {Num(4), Num(4), Num(9)}).real);
    EXPECT_EQ(Call("surface_save", {Num(r16), Text("x.png")}).error,
              "F_SurfaceSave: surface format is surface_r16float but must be surface_rgba8unorm");
    EXPECT_EQ(Call("surface_free", {Num(surface)}).error, "");
    EXPECT_FALSE(GR_Surface_Exists(surface));
}

TEST_F(Surfaces, StackLimits)
{
    const int32_t surface = Create(4, 4);
    // Seventeen entries fit while the target stays the same; the eighteenth does not.
    for (int32_t i = 0; i < 17; ++i) ASSERT_TRUE(Target(surface)) << i;
    // This failure must not push anything: the seventeen resets that follow have to empty the
    // stack, or the depth of 9 expected further down would be wrong.
    EXPECT_EQ(Call("surface_set_target", {Num(surface)}).error,
              "Surface stack is full - ensure surface_reset_target() is called for each surface_set_target().");
    for (int32_t i = 0; i < 17; ++i) Reset();

    // The device's target stack holds eight changes: the ninth fails after its entry was pushed.
    std::vector<int32_t> surfaces;
    // Nine different surfaces are needed because each set must really change the target; repeating
    // one surface would test the first limit again.
    for (int32_t i = 0; i < 9; ++i) surfaces.push_back(Create(4, 4));
    for (int32_t i = 0; i < 8; ++i) ASSERT_TRUE(Target(surfaces[static_cast<size_t>(i)])) << i;
    // This message differs from the one above only in its small first letter, which is what tells
    // the device's limit from the surface stack's.
    EXPECT_EQ(Call("surface_set_target", {Num(surfaces[8])}).error,
              "surface stack is full - ensure surface_reset_target() is called for each surface_set_target().");
    // The two stacks now disagree: nine entries are recorded, but the device is still drawing to
    // the eighth surface.
    EXPECT_EQ(GR_Surface_GetStackDepth(), 9);
    EXPECT_EQ(GR_Surface_GetTarget(), surfaces[7]);
    Reset();  // pops the failed change's entry without touching the device
    EXPECT_EQ(GR_Surface_GetTarget(), surfaces[7]);
    for (int32_t i = 0; i < 8; ++i) Reset();
    EXPECT_EQ(GR_Surface_GetTarget(), -1);
}

// A 8 x 8 surface of four coloured quarters, drawn to the frame by each form.
TEST_F(Surfaces, DrawSurfaceFormsGolden)
{
    const int32_t surface = Create(8, 8);
    ASSERT_TRUE(Target(surface));
    // The four quads cover the whole surface, so it needs no clear first.
    ColourQuad(0, 0, 4, 4, kBatcherRed);
    ColourQuad(4, 0, 8, 4, kBatcherGreen);
    ColourQuad(0, 4, 4, 8, kBatcherBlue);
    ColourQuad(4, 4, 8, 8, kBatcherWhite);
    Reset();
    // Held as a double because an int variable in the braced lists below would be a narrowing
    // conversion.
    const double s = surface;
    // All forms are drawn in this order into one frame, so moving or reordering a row changes the
    // golden image. As an example, the first draw_surface_ext doubles the width and covers columns
    // 14 to 29, and draw_surface_part_ext stretches the right half of the surface from 4 to 8
    // columns.
    const struct {
        const char* name;
        std::vector<double> args;
    } draws[] = {
        {"draw_surface", {s, 2, 2}},
        {"draw_surface_ext", {s, 14, 2, 2, 1, 0, 0xFFFFFF, 1}},
        {"draw_surface_ext", {s, 34, 10, 1, 1, 90, 0x00FFFF, 1}},
        {"draw_surface_stretched", {s, 40, 2, 16, 8}},
        {"draw_surface_stretched_ext", {s, 2, 14, 12, 12, 0xFF00FF, 0.5}},
        {"draw_surface_part", {s, 2, 2, 4, 4, 18, 14}},
        {"draw_surface_part_ext", {s, 4, 0, 4, 8, 26, 14, 2, 1, 0xFFFFFF, 1}},
        {"draw_surface_general", {s, 0, 0, 8, 8, 40, 16, 2, 2, 0, 0xFFFFFF, 0x0000FF, 0x00FF00, 0xFF0000, 1}},
    };
    for (const auto& draw : draws) {
        std::vector<RValue> args;
        for (double a : draw.args) args.push_back(Num(a));
        EXPECT_EQ(Call(draw.name, args).error, "") << draw.name;
    }
    golden::Expect("surfaces_draw_forms", ReadFrame(), kWidth, kHeight);
}

// Textured-quad geometry read from the pixels it covers: a trimmed entry
// sits at its offset, scaled from the origin; a part left of the trimmed
// image moves right by what is missing.
TEST_F(Surfaces, TrimmedEntriesAndPartsLandWhereTheirOffsetsSay)
{
    const uint32_t white[4 * 4] = {~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u};
    const int32_t page = GR_Texture_Create(4, 4, 6, white, sizeof white);
    // The 4 x 4 image sits at offset (3, 2) within an untrimmed size of 10 x 8. That offset is
    // what the positions below are worked out from.
    TexturePageEntry entry{0, 0, 4, 4, 3, 2, 4, 4, 10, 8, static_cast<int16_t>(page)};
    ASSERT_TRUE(GR_TPE_Draw(&entry, 0, 0, 10, 10, 1, 1, 0, 0xFFFFFF, 1));
    // The offset is scaled along with the image: 30 + 3 * 2 = 36 and 10 + 2 * 2 = 14, with a size
    // of 8 x 8, so the last white pixel is (43, 21).
    ASSERT_TRUE(GR_TPE_Draw(&entry, 0, 0, 30, 10, 2, 2, 0, 0xFFFFFF, 1));
    // The part (1, 0, 5, 8) starts 2 pixels left of the trimmed image: 2 columns fewer, shifted by 2.
    ASSERT_TRUE(GR_TPE_DrawPart(&entry, 1, 0, 5, 8, 10, 30, 1, 1, 0, 0xFFFFFF, 1));
    // A part wholly outside the trimmed image draws nothing and still succeeds.
    ASSERT_TRUE(GR_TPE_DrawPart(&entry, 8, 0, 2, 2, 50, 30, 1, 1, 0, 0xFFFFFF, 1));
    const std::vector<uint32_t> frame = ReadFrame();
    // Each drawing is sampled on both sides of its edges. The unscaled one covers columns 13 to
    // 16. The part has 5 - 2 = 3 columns left and starts at 10 + 2, so it covers 12 to 14.
    struct Case {
        int32_t x, y;
        uint32_t colour;
    } cases[] = {{12, 12, kBatcherBlack}, {13, 12, kBatcherWhite}, {16, 15, kBatcherWhite}, {17, 12, kBatcherBlack},
                 {35, 14, kBatcherBlack}, {36, 14, kBatcherWhite}, {43, 21, kBatcherWhite}, {44, 14, kBatcherBlack},
                 {11, 32, kBatcherBlack}, {12, 32, kBatcherWhite}, {14, 32, kBatcherWhite}, {15, 32, kBatcherBlack},
                 {51, 31, kBatcherBlack}};
    for (const Case& c : cases) EXPECT_EQ(PixelAt(frame, c.x, c.y), c.colour) << c.x << ", " << c.y;
    GR_Texture_Release(page);
}

// The two conversions differ on fractions: 0.5 * 255 is 127.5, which truncates to 127 and rounds
// to 128. Both clamp alpha outside 0 to 1 before it could wrap round a byte.
TEST(TexturedQuadAlpha, TruncatedAndRoundedBytes)
{
    const struct {
        float alpha;
        uint32_t truncated, rounded;
    } cases[] = {{0.5f, 127, 128}, {1.0f, 255, 255}, {2.0f, 255, 255}, {-1.0f, 0, 0}, {0.0f, 0, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(TexturedQuad_TruncatedAlpha(c.alpha), c.truncated) << c.alpha;
        EXPECT_EQ(TexturedQuad_RoundedAlpha(c.alpha), c.rounded) << c.alpha;
    }
}

TEST_F(Surfaces, TiledRoutinesCountTheirTilesAndRequests)
{
    // The texels are all zero; nothing here looks at pixels, only at the batcher's counters.
    const uint32_t white[8 * 8] = {};
    const int32_t page = GR_Texture_Create(8, 8, 6, white, sizeof white);
    // The counters run on from earlier drawing, so every check uses the difference from a value
    // taken just before.
    const uint32_t before = g_BatcherStats.allocRequests;
    // Scale 0.5 on an 8-pixel page steps by 4: a 16 x 8 region from x = -3 takes columns -3, 1, 5, 9, 13 and rows 0, 4.
    EXPECT_TRUE(GR_Texture_DrawTiled(page, 0, 0, -3, 0, 0.5f, 0.5f, true, true, 0, 0, 16, 8, 0xFFFFFF, 1));
    // Five columns by two rows, with one request for each tile.
    EXPECT_EQ(g_BatcherStats.allocRequests - before, 10u);
    // 8 * 0.1 is a step of 0.8, less than one whole pixel, and the routine refuses to tile by it.
    EXPECT_FALSE(GR_Texture_DrawTiled(page, 0, 0, 0, 0, 0.1f, 0.1f, true, true, 0, 0, 16, 8, 0xFFFFFF, 1));
    // A tile size no int holds is the lowest int: no step to tile by. An
    // anchor that is no number starts the tiles from 0.
    EXPECT_FALSE(GR_Texture_DrawTiled(page, 0, 0, 0, 0, 1e30f, 1, true, true, 0, 0, 16, 8, 0xFFFFFF, 1));
    const uint32_t anchored = g_BatcherStats.allocRequests;
    EXPECT_TRUE(GR_Texture_DrawTiled(page, 0, 0, NAN, NAN, 1, 1, true, true, 0, 0, 16, 8, 0xFFFFFF, 1));
    // From an anchor of 0, tiles of 8 pixels fill the 16 x 8 region with two columns and one row.
    EXPECT_EQ(g_BatcherStats.allocRequests - anchored, 2u);
    // 3000 tiles of an entry go out as 16380 and 1620 vertices.
    TexturePageEntry entry{0, 0, 8, 8, 0, 0, 8, 8, 8, 8, static_cast<int16_t>(page)};
    GR_SetViewArea(0, 0, 8 * 58 - 7, 8 * 48 - 7, 0);  // 60 x 50 tiles with the two spare ones
    // Pending vertices are sent first, so that they do not count towards the tiles measured below.
    Graphics::Flush();
    const uint32_t requests = g_BatcherStats.allocRequests;
    const uint32_t vertices = g_BatcherStats.frameVertices;
    EXPECT_TRUE(GR_TPE_DrawTiled(&entry, 0, 0, 0, 0, 1, 1, true, true, 0, 0, 0, 0, 0xFFFFFF, 1));
    Graphics::Flush();
    EXPECT_EQ(g_BatcherStats.allocRequests - requests, 2u);
    // 3000 tiles at 6 vertices each. The first request is full at 16380 vertices, which is 2730
    // whole tiles, so no tile is split between the two.
    EXPECT_EQ(g_BatcherStats.frameVertices - vertices, 18000u);
    // At a scale of 0.0002 the view would take about 6.7e10 tiles; only the one
    // under each of the 64 x 48 pixel centres can show, and those are drawn.
    EXPECT_TRUE(GR_TPE_DrawTiled(&entry, 0, 0, 0, 0, 0.0002f, 0.0002f, true, true, 0, 0, 0, 0, 0xFFFFFF, 1));
    Graphics::Flush();
    // Still counted from the same start, so this drawing added two requests: 64 * 48 * 6 = 18432
    // vertices go out as 16380 and 2052.
    EXPECT_EQ(g_BatcherStats.allocRequests - requests, 4u);
    EXPECT_EQ(g_BatcherStats.frameVertices - vertices, 18000u + 64 * 48 * 6);
    GR_Texture_Release(page);
}

TEST_F(Surfaces, AOnePixelEntryTilesAWholeScreen)
{
    // A 1366 x 768 view of one-pixel tiles takes 1369 x 771 of them with the
    // spare ones, every one drawn, and no pixel is left bare.
    const uint32_t texel = kBatcherRed;
    const int32_t page = GR_Texture_Create(1, 1, 6, &texel, sizeof texel);
    const TexturePageEntry entry{0, 0, 1, 1, 0, 0, 1, 1, 1, 1, static_cast<int16_t>(page)};
    const int32_t surface = GR_Surface_Create(1366, 768, -1, 6);
    ASSERT_TRUE(GR_Surface_SetTarget(0, surface));
    // The viewport and view are set once the surface is the target, so that one tile of the entry
    // covers exactly one of its pixels.
    GR_SetViewport(0, 0, 1366, 768);
    GR_SetViewArea(0, 0, 1366, 768, 0);
    Graphics::Clear(kBatcherBlack, 1.0f, 0, 3);
    Graphics::Flush();
    const uint32_t vertices = g_BatcherStats.frameVertices;
    EXPECT_TRUE(GR_TPE_DrawTiled(&entry, 0, 0, 0, 0, 1, 1, true, true, 0, 0, 0, 0, 0xFFFFFF, 1));
    Graphics::Flush();
    EXPECT_EQ(g_BatcherStats.frameVertices - vertices, 1369u * 771u * 6u);
    GR_Surface_ResetTarget();
    const std::unique_ptr<uint8_t[]> bytes(GR_Surface_ReadPixels(GR_Surface_GetTexture(surface), 0, 0, 1366, 768));
    ASSERT_NE(bytes, nullptr);
    const auto* pixels = reinterpret_cast<const uint32_t*>(bytes.get());
    // The target was cleared to black, so a count short of every pixel would mean a gap between
    // tiles.
    EXPECT_EQ(std::count(pixels, pixels + 1366 * 768, kBatcherRed), 1366 * 768);
    GR_Texture_Release(page);
}

TEST_F(Surfaces, TilesSmallerThanAPixelDrawTheFrameEveryTileWould)
{
    // A 2 x 2 page of four colours; tiles 0.6 (or, mirrored, -0.6) pixels
    // across and 0.45 down need some 110 x 150 tiles for the 64 x 48 view, far
    // more than its pixels; the frame must be the one every tile gives. Tiles
    // of 0.002 pixels, which would take some 10^9, still leave no pixel bare.
    const uint32_t texels[4] = {kBatcherRed, kBatcherGreen, kBatcherBlue, kBatcherWhite};
    const int32_t page = GR_Texture_Create(2, 2, 6, texels, sizeof texels);
    // The loop below draws without the tiling routine and needs the page's texture to ask for
    // vertices itself.
    const TexturePage* record = GR_Texture_Get(page);
    const TexturePageEntry entry{0, 0, 2, 2, 0, 0, 2, 2, 2, 2, static_cast<int16_t>(page)};
    GR_SetViewArea(0, 0, kWidth, kHeight, 0);
    struct Case {
        float x, y, xScale, yScale;
    };
    for (const Case& c :
         {Case{0.35f, -1.2f, 0.3f, 0.225f}, Case{-7.0f, 3.1f, -0.3f, 0.225f}, Case{1.3f, 0.2f, 0.001f, 0.001f}}) {
        SCOPED_TRACE(c.xScale);
        Graphics::Clear(kBatcherBlack, 1.0f, 0, 3);
        ASSERT_TRUE(GR_TPE_DrawTiled(&entry, 0, 0, c.x, c.y, c.xScale, c.yScale, true, true, 0, 0, 0, 0, 0xFFFFFF, 1));
        const std::vector<uint32_t> drawn = ReadFrame();
        EXPECT_EQ(std::count(drawn.begin(), drawn.end(), kBatcherBlack), 0) << "a pixel no tile covered";
        // Laying every tile of 0.002 pixels by hand would take far too long, so this case checks
        // only that no pixel is bare.
        if (std::fabs(c.xScale) < 0.01f) continue;

        // Every tile of the view, laid as the tiled routine lays them.
        Graphics::Clear(kBatcherBlack, 1.0f, 0, 3);
        // The pitch is the tile's size without its sign: two texels at a scale of -0.3 still step
        // by 0.6.
        const float pitchX = 2 * std::fabs(c.xScale), pitchY = 2 * std::fabs(c.yScale);
        const float left = g_View.cullLeft, top = g_View.cullTop;
        // The span is divided by the pitch and two spare tiles are added, since the first tile
        // starts before the edge. At a pitch of 1 this is simply the span plus 2.
        const auto columns = static_cast<int32_t>((g_View.cullRight - left + pitchX - 1.0f) / pitchX + 2.0f);
        const auto rows = static_cast<int32_t>((g_View.cullBottom - top + pitchY - 1.0f) / pitchY + 2.0f);
        // fmod keeps the sign of its first operand, so the remainder lies within one pitch either
        // side of 0; taking off another pitch puts the start at or before the edge. With the left
        // edge at 0, x = -7 and a pitch of 0.6 leave -0.4 and start at -1.0.
        const float startX = std::fmod(c.x - left, pitchX) + left - pitchX;
        const float startY = std::fmod(c.y - top, pitchY) + top - pitchY;
        // Guards the point of the test: with fewer than about four tiles to a pixel, the
        // comparison would say little about tiles smaller than a pixel.
        ASSERT_GT(static_cast<int64_t>(columns) * rows, int64_t{4} * kWidth * kHeight);
        for (int32_t row = 0; row < rows; ++row)
            for (int32_t column = 0; column < columns; ++column) {
                // The far edge uses the signed scale, so at -0.3 it lies 0.6 to the left of x0 and
                // the tile comes out mirrored.
                const float x0 = startX + static_cast<float>(column) * pitchX, x1 = x0 + 2 * c.xScale;
                const float y0 = startY + static_cast<float>(row) * pitchY, y1 = y0 + 2 * c.yScale;
                // Six vertices make the two triangles of a tile; the last three reuse v[2] and
                // v[0], so both triangles share the same diagonal exactly.
                auto* v = static_cast<VertexTextured*>(
                    Graphics::AllocVerts(PRIMITIVE_TRIANGLE_LIST, record->texture, VERTEX_FORMAT_TEXTURED, 6));
                v[0] = VertexTextured{0, 1, kBatcherWhite, x0, y1, 0};
                v[1] = VertexTextured{0, 0, kBatcherWhite, x0, y0, 0};
                v[2] = VertexTextured{1, 0, kBatcherWhite, x1, y0, 0};
                v[3] = v[2];
                v[4] = VertexTextured{1, 1, kBatcherWhite, x1, y1, 0};
                v[5] = v[0];
            }
        const std::vector<uint32_t> every = ReadFrame();
        int32_t differing = 0;
        // Differences are counted and checked once, so a mismatch gives one number instead of a
        // failure for every pixel.
        for (size_t i = 0; i < drawn.size(); ++i) differing += drawn[i] != every[i] ? 1 : 0;
        EXPECT_EQ(differing, 0);
    }
    GR_Texture_Release(page);
}

TEST_F(Surfaces, TilesSmallerThanAPixelLeaveNoSampleOfAMultisampledTargetBare)
{
    // A pixel of a multisampled target takes its colour from several samples,
    // not its centre alone: tiles 0.6 by 0.45 pixels of a four-colour page
    // must give every pixel a mix of those colours, with no black of the
    // cleared target in it.
    if ((g_GraphicsDevice.supportedSamples & 4) == 0) GTEST_SKIP() << "the driver has no 4x multisampling";
    const uint32_t texels[4] = {kBatcherRed, kBatcherGreen, kBatcherBlue, kBatcherWhite};
    const int32_t page = GR_Texture_Create(2, 2, 6, texels, sizeof texels);
    const TexturePageEntry entry{0, 0, 2, 2, 0, 0, 2, 2, 2, 2, static_cast<int16_t>(page)};
    // The sample count is a device-wide request, raised only while the surface is made and bound.
    // It is put back before the assertion on targeted, which could leave the test early and pass
    // the setting on to later ones.
    g_GraphicsDevice.requestedSamples = 4;
    const int32_t surface = GR_Surface_Create(kWidth, kHeight, -1, 6);
    const bool targeted = GR_Surface_SetTarget(0, surface);
    g_GraphicsDevice.requestedSamples = 0;
    ASSERT_TRUE(targeted);
    const Texture* target = Graphics::GetRenderTarget(0);
    // Without this check the test could pass on a single-sampled target and prove nothing about
    // the samples.
    ASSERT_TRUE(target != nullptr && target->resources != nullptr && target->resources->samples == 4);
    GR_SetViewport(0, 0, kWidth, kHeight);
    GR_SetViewArea(0, 0, kWidth, kHeight, 0);
    Graphics::Clear(kBatcherBlack, 1.0f, 0, 3);
    ASSERT_TRUE(GR_TPE_DrawTiled(&entry, 0, 0, 0.35f, -1.2f, 0.3f, 0.225f, true, true, 0, 0, 0, 0, 0xFFFFFF, 1));
    Graphics::Flush();
    GR_Surface_ResetTarget();
    const std::unique_ptr<uint8_t[]> bytes(GR_Surface_ReadPixels(GR_Surface_GetTexture(surface), 0, 0, kWidth, kHeight));
    ASSERT_NE(bytes, nullptr);
    const auto* pixels = reinterpret_cast<const uint32_t*>(bytes.get());
    int32_t dimmed = 0;
    for (int32_t i = 0; i < kWidth * kHeight; ++i) {
        const uint32_t p = pixels[i];
        // Any mix of red, green, blue and white has channels summing to 255 or more.
        dimmed += (p & 0xFF) + ((p >> 8) & 0xFF) + ((p >> 16) & 0xFF) < 250 ? 1 : 0;
    }
    EXPECT_EQ(dimmed, 0);
    GR_Texture_Release(page);
}

}  // namespace
