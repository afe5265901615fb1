// Drawing built-ins in whole frames of the runner, called from Draw events as
// game code calls them: draw_self draws the instance's sprite exactly as the
// room draws an instance without a Draw event; the tiled surface draws cover
// the view being drawn; draw_getpixel reads the target being drawn into,
// through the view that draws it or on a surface target; ports that leave
// part of the window bare are scaled to fill it, application surface or not.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "runner/compiled_code/compiled_code.h"
#include "runner/core/value/conversions.h"
#include "runner/instance/events/event_types.h"
#include "runner/instance/instance.h"
#include "runner/room/room_draw.h"
#include "runner/script/calls.h"
#include "tests/support/runner_fixture.h"
#include "tests/support/runner_frame.h"

namespace room_frame_draw_test {

OVCVarRow g_refDrawSelf{"draw_self", 0};
OVCVarRow g_refDrawSetColour{"draw_set_colour", 0};
OVCVarRow g_refDrawRectangle{"draw_rectangle", 0};
OVCVarRow g_refDrawClearAlpha{"draw_clear_alpha", 0};
OVCVarRow g_refDrawGetPixel{"draw_getpixel", 0};
OVCVarRow g_refDrawGetPixelExt{"draw_getpixel_ext", 0};
OVCVarRow g_refSurfaceCreate{"surface_create", 0};
OVCVarRow g_refSurfaceExists{"surface_exists", 0};
OVCVarRow g_refSurfaceSetTarget{"surface_set_target", 0};
OVCVarRow g_refSurfaceResetTarget{"surface_reset_target", 0};
OVCVarRow g_refSurfaceFree{"surface_free", 0};
OVCVarRow g_refDrawSurfaceTiled{"draw_surface_tiled", 0};
OVCVarRow g_refDrawSurfaceTiledExt{"draw_surface_tiled_ext", 0};
OVCVarRow g_refDrawSpriteTiledExt{"draw_sprite_tiled_ext", 0};
OVCVarRow g_refApplicationSurfaceEnable{"application_surface_enable", 0};
OVCVarRow* g_builtinRefs[] = {&g_refDrawSelf,
                              &g_refDrawSetColour,
                              &g_refDrawRectangle,
                              &g_refDrawClearAlpha,
                              &g_refDrawGetPixel,
                              &g_refDrawGetPixelExt,
                              &g_refSurfaceCreate,
                              &g_refSurfaceExists,
                              &g_refSurfaceSetTarget,
                              &g_refSurfaceResetTarget,
                              &g_refSurfaceFree,
                              &g_refDrawSurfaceTiled,
                              &g_refDrawSurfaceTiledExt,
                              &g_refDrawSpriteTiledExt,
                              &g_refApplicationSurfaceEnable,
                              nullptr};
OVCVarRow* g_noVarRows[] = {nullptr};

double Call(CInstance* self, const OVCVarRow& row, std::vector<double> numbers)
{
    std::vector<qwl::Value> values;
    for (double number : numbers) values.emplace_back(number);
    std::vector<RValue*> pointers;
    for (qwl::Value& value : values) pointers.push_back(value.get());
    pointers.push_back(nullptr);
    qwl::Value result;
    Builtin_CallRow(self, self, result.get(), static_cast<int32_t>(values.size()), &row, pointers.data());
    return RValue_Kind(result.get()) == VALUE_UNDEFINED ? 0.0 : RValue_ToReal(result.get());
}

void Rectangle(CInstance* self, double colour, double x1, double y1, double x2, double y2)
{
    Call(self, g_refDrawSetColour, {colour});
    Call(self, g_refDrawRectangle, {x1, y1, x2, y2, 0.0});
}

// A probe's result goes to the child's standard output, which the test reads.
void Report(const char* probe, double value) { std::printf("probe %s %.0f\n", probe, value); }

// obj_self, Draw: its sprite through draw_self.
void SelfDraw(CInstance* self, CInstance*) { Call(self, g_refDrawSelf, {}); }

// A 16 x 12 surface of three blocks: red top left, white bottom right, blue elsewhere.
double s_tile = -1.0;
double TileSurface(CInstance* self)
{
    if (s_tile >= 0.0 && Call(self, g_refSurfaceExists, {s_tile}) != 0.0) return s_tile;
    s_tile = Call(self, g_refSurfaceCreate, {16, 12});
    Call(self, g_refSurfaceSetTarget, {s_tile});
    Call(self, g_refDrawClearAlpha, {0xFF0000, 1.0});
    Rectangle(self, 0x0000FF, 0, 0, 7, 5);
    Rectangle(self, 0xFFFFFF, 8, 6, 15, 11);
    Call(self, g_refSurfaceResetTarget, {});
    return s_tile;
}

// obj_tiler, Draw, once per view: view 0 tiles the surface as it is, view 1
// twice as wide, tinted grey and partly see-through; then the probes.
void TilerDraw(CInstance* self, CInstance*)
{
    const double tile = TileSurface(self);
    if (View_GetCurrent() == 0) {
        // spr_dot (1 x 1) tiled at 0.0002 would take some 1e12 tiles to cover
        // the view: the tiles its pixels show are drawn, white all over, and
        // the surface's tiles then cover them.
        Call(self, g_refDrawSpriteTiledExt, {0, 0, 5, 7, 0.0002, 0.0002, 0xFFFFFF, 1.0});
        Report("tiny_tiles", Call(self, g_refDrawGetPixel, {40, 33}));
        Call(self, g_refDrawSurfaceTiled, {tile, 5, 7});
        // Tiles start at x = -11 + 16k and y = -5 + 12k: (40, 33) is 3 across and
        // 2 down its tile, (50, 28) 13 across and 9 down.
        Report("scrolled_red", Call(self, g_refDrawGetPixel, {40, 33}));
        Report("scrolled_white", Call(self, g_refDrawGetPixel, {50, 28}));
        Report("far_away", Call(self, g_refDrawGetPixel, {1e20, -1e20}));
        // A surface target is read in its own coordinates, whatever view draws the room.
        const double target = Call(self, g_refSurfaceCreate, {8, 8});
        Call(self, g_refSurfaceSetTarget, {target});
        Call(self, g_refDrawClearAlpha, {0x332211, 0.5});
        Rectangle(self, 0x665544, 1, 1, 4, 4);
        Report("surface_inside", Call(self, g_refDrawGetPixel, {2.5, 2}));
        Report("surface_outside", Call(self, g_refDrawGetPixel, {6, 6}));
        Report("surface_outside_ext", Call(self, g_refDrawGetPixelExt, {6, 6}));
        Report("surface_off_edge", Call(self, g_refDrawGetPixel, {8, 2}));
        Call(self, g_refSurfaceResetTarget, {});
        Call(self, g_refSurfaceFree, {target});
        return;
    }
    Call(self, g_refDrawSurfaceTiledExt, {tile, 3, -2, 2, 1, 0xC0C0C0, 0.8});
    // A port twice the view's size: each room pixel is 2 x 2 on the target.
    Rectangle(self, 0xFF00FF, 320, 240, 329, 249);
    Report("scaled_inside", Call(self, g_refDrawGetPixelExt, {320.5, 245}));
    Report("scaled_outside", Call(self, g_refDrawGetPixel, {319, 245}) == 0xFF00FF ? 1 : 0);
}

// obj_no_surface, Create: the views are drawn straight into the window.
void NoSurfaceCreate(CInstance* self, CInstance*) { Call(self, g_refApplicationSurfaceEnable, {0.0}); }

OVCScriptRow g_rows[] = {
    {"qwl_Object_obj_self_Draw_0", reinterpret_cast<void*>(SelfDraw), nullptr},
    {"qwl_Object_obj_tiler_Draw_0", reinterpret_cast<void*>(TilerDraw), nullptr},
    {"qwl_Object_obj_no_surface_Create_0", reinterpret_cast<void*>(NoSurfaceCreate), nullptr},
};

void LinkGame(OVCLinkRecord* record)
{
    record->scriptCount = static_cast<int32_t>(std::size(g_rows));
    record->varNames = g_noVarRows;
    record->builtinRefs = g_builtinRefs;
    record->scripts = g_rows;
    record->stackTraceHead = &g_StackTraceHead;
}

gamedata::GameDescription BaseGame(const char* name)
{
    gamedata::GameDescription game;
    game.header.name = name;
    game.header.windowWidth = 320;
    game.header.windowHeight = 240;
    for (const OVCScriptRow& row : g_rows) game.codeEntries.push_back(row.name);
    game.header.roomOrder = {0};
    return game;
}

// 20 x 12, three frames told apart by colour, with a white end on the right
// and a black top row, so that turns and mirrors show; its origin off centre.
gamedata::SpriteDescription ThreeFrameSprite()
{
    gamedata::SpriteDescription sprite;
    sprite.name = "spr_frames";
    sprite.width = 20;
    sprite.height = 12;
    sprite.xOrigin = 6;
    sprite.yOrigin = 4;
    for (uint32_t colour : {0xFF2060E0u, 0xFF20C040u, 0xFFE04080u}) {
        gamedata::SpriteFrameDescription frame;
        for (int32_t y = 0; y < 12; ++y)
            for (int32_t x = 0; x < 20; ++x)
                frame.pixels.push_back(y == 0 ? 0xFF000000u : (x >= 14 ? 0xFFFFFFFFu : colour));
        sprite.frames.push_back(frame);
    }
    return sprite;
}

// Instances of obj_self in the top half, each above an obj_room twin placed
// kTwinShift lower with the same frame, scale, angle, blend and alpha.
constexpr int32_t kTwinShift = 120;

// The same sprite as vector art: three frames of one shape each, a coloured
// body with a white end on the right (no black row: its fills are solid).
gamedata::SpriteDescription ThreeFrameVectorSprite()
{
    gamedata::SpriteDescription sprite;
    sprite.name = "spr_vector";
    sprite.xOrigin = 6;
    sprite.yOrigin = 4;
    sprite.collisionKind = 0;
    gamedata::VectorArtDescription art;
    art.bounds[1] = 20.0f;
    art.bounds[3] = 12.0f;
    // A rectangle in art units (twentieths of a pixel) with its fill.
    const auto rect = [](float x, float y, float w, float h, int32_t fill) {
        gamedata::VectorMeshDescription mesh;
        mesh.fillStyle = fill;
        mesh.fillVertices = {x * 20, y * 20, (x + w) * 20, y * 20, (x + w) * 20, (y + h) * 20, x * 20, (y + h) * 20};
        mesh.fillTriangles = {0, 1, 2, 0, 2, 3};
        return mesh;
    };
    int32_t item = 0;
    for (uint32_t colour : {0xFF2060E0u, 0xFF20C040u, 0xFFE04080u}) {
        gamedata::VectorSubshapeDescription sub;
        sub.fills = {{}, {}};
        sub.fills[0].colour = colour;
        sub.fills[1].colour = 0xFFFFFFFFu;
        sub.meshes = {rect(0, 0, 14, 12, 0), rect(14, 0, 6, 12, 1)};
        gamedata::VectorItemDescription shape;
        shape.subshapes = {sub};
        art.items.push_back(shape);
        gamedata::VectorObjectDescription object;
        object.item = item++;
        art.frames.push_back({{object}});
    }
    sprite.vector = art;
    return sprite;
}

// Where an instance and its twin stand and how they show their sprite.
struct Placement {
    int32_t x, y, frame;
    float xScale, yScale, angle;
    uint32_t colour;  // alpha in the top byte
};

const std::vector<Placement> kDrawSelfPlacements = {
    {40, 40, 1, 1.0f, 1.0f, 0.0f, 0xFFFFFFFFu},
    {140, 60, 2, -1.5f, 2.0f, 30.0f, 0x8040C0FFu},
    {250, 50, 4, 0.5f, 3.0f, -90.0f, 0xFFFFFF80u},  // frame 4 of 3 wraps to frame 1
};

gamedata::GameDescription DrawSelfGame(const char* name, const gamedata::SpriteDescription& sprite,
                                       const std::vector<Placement>& placements = kDrawSelfPlacements)
{
    gamedata::GameDescription game = BaseGame(name);
    game.sprites = {sprite};
    gamedata::ObjectDescription self;
    self.name = "obj_self";
    self.sprite = 0;
    self.events = {{EVENT_DRAW, 0, 0}};
    gamedata::ObjectDescription plain;
    plain.name = "obj_room";
    plain.sprite = 0;
    game.objects = {self, plain};
    gamedata::RoomDescription room;
    room.name = "rm_self";
    room.width = 320;
    room.height = 240;
    room.colour = 0x302020;
    int32_t id = 100001;
    for (int32_t object : {0, 1}) {
        for (const Placement& p : placements) {
            gamedata::RoomInstanceDescription instance;
            instance.x = p.x;
            instance.y = p.y + object * kTwinShift;
            instance.objectIndex = object;
            instance.id = id++;
            instance.xScale = p.xScale;
            instance.yScale = p.yScale;
            instance.angle = p.angle;
            instance.colour = p.colour;
            instance.imageIndex = p.frame;
            instance.imageSpeed = 0.0f;
            room.instances.push_back(instance);
        }
    }
    game.rooms = {room};
    game.header.lastInstanceId = static_cast<uint32_t>(id - 1);
    return game;
}

// The top half, drawn by draw_self, is the bottom half drawn by the room.
void ExpectTwinHalves(const std::vector<uint32_t>& pixels, int32_t width)
{
    int32_t differing = 0;
    int32_t drawn = 0;
    for (int32_t y = 0; y < kTwinShift; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t top = pixels[static_cast<size_t>(y * width + x)];
            const uint32_t bottom = pixels[static_cast<size_t>((y + kTwinShift) * width + x)];
            differing += top != bottom ? 1 : 0;
            drawn += top != pixels[0] ? 1 : 0;
        }
    }
    EXPECT_EQ(differing, 0);
    EXPECT_GT(drawn, 600);
}

// One frame run a test: the child process runs the test that asked for it.
void ExpectDrawSelfFrame(const char* name, const gamedata::SpriteDescription& sprite)
{
    const gamedata::GameDescription game = DrawSelfGame(name, sprite);
    const std::string png = test_support::RunGameForFrame(gamedata::WriteGameData(game), LinkGame, name, 3);
    std::vector<uint32_t> pixels;
    int32_t width = 0;
    int32_t height = 0;
    ASSERT_TRUE(golden::ReadPng(png, &pixels, &width, &height)) << "no frame saved at " << png;
    golden::Expect(name, pixels, width, height);
    ExpectTwinHalves(pixels, width);
}

TEST(DrawSelfFrame, DrawsTheSpriteAtTheInstancesTransformAsTheRoomDoes)
{
    ExpectDrawSelfFrame("draw_self", ThreeFrameSprite());
}

TEST(DrawSelfFrame, DrawsVectorSpritesAsTheRoomDoes) { ExpectDrawSelfFrame("draw_self_vector", ThreeFrameVectorSprite()); }

// The room draws a row of instances of one sprite one after another: what
// changes from one to the next (frame, scale, tint, alpha, a turn between two
// upright ones, one out of the view, one past its edge) shows in each as
// draw_self shows it in its twin.
TEST(DrawSelfFrame, ARowOfInstancesDrawsAsDrawSelfDoesEach)
{
    const std::vector<Placement> row = {
        {20, 30, 0, 1.0f, 1.0f, 0.0f, 0xFFFFFFFFu},
        {50, 30, 0, 1.0f, 1.0f, 0.0f, 0xFFFFFFFFu},
        {80, 30, 1, 1.0f, 1.0f, 0.0f, 0xFFFFFFFFu},
        {110, 30, 4, 1.0f, 1.0f, 0.0f, 0xFFFFFFFFu},  // frame 1 again by wrapping
        {150, 30, 1, 2.0f, -1.0f, 0.0f, 0xFFFFFFFFu},
        {190, 30, 2, 1.0f, 1.0f, 0.0f, 0x80FF4020u},
        {230, 30, 2, 1.0f, 1.0f, 45.0f, 0x80FF4020u},
        {260, 30, 2, 1.0f, 1.0f, 0.0f, 0x80FF4020u},
        {290, 30, 2, 1.0f, 1.0f, 0.0f, 0x40FF4020u},
        {-200, 70, 0, 1.0f, 1.0f, 0.0f, 0xFFFFFFFFu},  // out of the view
        {20, 70, 0, 1.0f, 1.0f, 0.02f, 0xFFFFFFFFu},   // a turn too small to turn
        {60, 70, 0, 0.5f, 3.0f, 0.0f, 0xFF00FF00u},
        {314, 70, 1, 1.0f, 1.0f, 0.0f, 0xFFFFFFFFu},  // partly past the right edge
    };
    const gamedata::GameDescription game = DrawSelfGame("draw_self_row", ThreeFrameSprite(), row);
    const std::string png = test_support::RunGameForFrame(gamedata::WriteGameData(game), LinkGame, "draw_self_row", 3);
    std::vector<uint32_t> pixels;
    int32_t width = 0;
    int32_t height = 0;
    ASSERT_TRUE(golden::ReadPng(png, &pixels, &width, &height)) << "no frame saved at " << png;
    ExpectTwinHalves(pixels, width);
}

gamedata::GameDescription TiledViewsGame()
{
    gamedata::GameDescription game = BaseGame("tiled_views");
    gamedata::SpriteDescription dot;
    dot.name = "spr_dot";
    dot.width = dot.height = 1;
    gamedata::SpriteFrameDescription frame;
    frame.pixels = {0xFFFFFFFFu};
    dot.frames = {frame};
    game.sprites = {dot};
    gamedata::ObjectDescription tiler;
    tiler.name = "obj_tiler";
    tiler.events = {{EVENT_DRAW, 0, 1}};
    game.objects = {tiler};
    gamedata::RoomDescription room;
    room.name = "rm_views";
    room.width = 640;
    room.height = 480;
    room.colour = 0x00FF00;  // green shows wherever the tiles leave a gap
    room.flags = 0x3;        // views on
    gamedata::RoomViewDescription left;
    left.visible = true;
    left.viewX = 37;
    left.viewY = 23;
    left.viewWidth = 160;
    left.viewHeight = 240;
    left.portWidth = 160;
    left.portHeight = 240;
    gamedata::RoomViewDescription right = left;
    right.viewX = 300;
    right.viewY = 200;
    right.viewWidth = 80;
    right.viewHeight = 120;
    right.portX = 160;
    room.views = {left, right};
    room.instances = {{0, 0, 0, 100001}};
    game.rooms = {room};
    game.header.lastInstanceId = 100001;
    return game;
}

class TiledViewsFrame : public test_support::RunnerTest {
protected:
    // One run for every test of the suite: the frame and the probes' lines.
    static void SetUpTestSuite()
    {
        const std::string png =
            test_support::RunGameForFrame(gamedata::WriteGameData(TiledViewsGame()), LinkGame, "tiled_views", 3);
        s_framed = golden::ReadPng(png, &s_pixels, &s_width, &s_height);
        std::ifstream text(png.substr(0, png.size() - 4) + ".txt");
        for (std::string line; std::getline(text, line);) {
            std::istringstream words(line);
            std::string word;
            std::string probe;
            double value = 0.0;
            if (words >> word >> probe >> value && word == "probe") s_probes.emplace_back(probe, value);
        }
    }

    // Every frame's value of the probe, which must be the same each time.
    static double Probe(const std::string& name)
    {
        std::vector<double> values;
        for (const auto& [probe, value] : s_probes)
            if (probe == name) values.push_back(value);
        EXPECT_FALSE(values.empty()) << name;
        for (double value : values) EXPECT_EQ(value, values.empty() ? 0.0 : values[0]) << name;
        return values.empty() ? -1.0 : values[0];
    }

    static inline std::vector<uint32_t> s_pixels;
    static inline int32_t s_width = 0;
    static inline int32_t s_height = 0;
    static inline bool s_framed = false;
    static inline std::vector<std::pair<std::string, double>> s_probes;
};

TEST_F(TiledViewsFrame, BothTiledSurfaceDrawsCoverTheirView)
{
    ASSERT_TRUE(s_framed);
    golden::Expect("tiled_views", s_pixels, s_width, s_height);
    int32_t gaps = 0;
    for (uint32_t pixel : s_pixels) gaps += pixel == 0xFF00FF00u ? 1 : 0;
    EXPECT_EQ(gaps, 0) << "room colour left showing between the tiles";
}

TEST_F(TiledViewsFrame, GetpixelReadsThroughTheViewDrawing)
{
    struct Case {
        const char* probe;
        double expected;
    };
    const Case cases[] = {
        {"scrolled_red", 0x0000FF},     {"scrolled_white", 0xFFFFFF},
        {"scaled_inside", 0xFFFF00FFu},  // with its alpha
        {"scaled_outside", 0},          {"far_away", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(Probe(c.probe), c.expected) << c.probe;
}

TEST_F(TiledViewsFrame, ASpriteTiledFarBelowAPixelStillCoversTheView) { EXPECT_EQ(Probe("tiny_tiles"), 0xFFFFFF); }

TEST_F(TiledViewsFrame, GetpixelReadsTheSurfaceTargetInItsOwnCoordinates)
{
    EXPECT_EQ(Probe("surface_inside"), 0x665544);
    EXPECT_EQ(Probe("surface_outside"), 0x332211);
    const auto ext = static_cast<uint32_t>(Probe("surface_outside_ext"));
    EXPECT_EQ(ext & 0xFFFFFFu, 0x332211u);
    EXPECT_NEAR(static_cast<double>(ext >> 24), 127.5, 1.0);
    EXPECT_EQ(Probe("surface_off_edge"), 0);
}

// A 160 x 120 window showing one view whose port, (40, 30) 120 x 90, leaves
// its top and left bare: the union of the ports is scaled by 4/3 to fill the
// frame target, so the view lands at (53, 40) and fills the rest, with the
// application surface or drawn straight into the window alike.
void ExpectPortsScaledToTheTarget(bool surface)
{
    gamedata::GameDescription game = BaseGame(surface ? "port_scale_surface" : "port_scale_window");
    game.header.windowWidth = 160;
    game.header.windowHeight = 120;
    gamedata::RoomDescription room;
    room.name = "rm_port";
    room.width = 160;
    room.height = 120;
    room.colour = 0x00FF00;
    room.flags = 0x3;  // views on, the window cleared around them
    gamedata::RoomViewDescription view;
    view.visible = true;
    view.viewWidth = 60;
    view.viewHeight = 45;
    view.portX = 40;
    view.portY = 30;
    view.portWidth = 120;
    view.portHeight = 90;
    room.views = {view};
    if (!surface) {
        gamedata::ObjectDescription object;
        object.name = "obj_no_surface";
        object.events = {{EVENT_CREATE, 0, 2}};
        game.objects = {object};
        room.instances = {{0, 0, 0, 100001}};
        game.header.lastInstanceId = 100001;
    }
    game.rooms = {room};
    const std::string png =
        test_support::RunGameForFrame(gamedata::WriteGameData(game), LinkGame, surface ? "port_scale_surface" : "port_scale_window", 3);
    std::vector<uint32_t> pixels;
    int32_t width = 0;
    int32_t height = 0;
    ASSERT_TRUE(golden::ReadPng(png, &pixels, &width, &height)) << "no frame saved at " << png;
    ASSERT_EQ(width, 160);
    ASSERT_EQ(height, 120);
    const auto at = [&](int32_t x, int32_t y) { return pixels[static_cast<size_t>(y * width + x)]; };
    const uint32_t green = 0xFF00FF00u;
    EXPECT_EQ(at(53, 40), green);
    EXPECT_EQ(at(159, 119), green);
    // Inside the port as the room lists it, outside it as drawn.
    EXPECT_NE(at(45, 35), green);
    EXPECT_NE(at(52, 60), green);
    EXPECT_NE(at(80, 39), green);
}

TEST(PortScaleFrame, ThePortsFillTheApplicationSurface) { ExpectPortsScaledToTheTarget(true); }

TEST(PortScaleFrame, ThePortsFillTheWindowWithoutTheApplicationSurface) { ExpectPortsScaledToTheTarget(false); }

}  // namespace room_frame_draw_test
