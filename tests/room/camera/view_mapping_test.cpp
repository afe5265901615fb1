// Room points to the window through each view's camera and back through the
// inverse matrices, as the mouse position is mapped.
#include <cmath>
#include <cstdlib>

#include "runner/gfx/gr_device.h"
#include "runner/gfx/gr_display_reset.h"
#include "runner/input/io_state_internal.h"
#include "runner/input/window_mouse_builtins.h"
#include "runner/room/camera/view_regions.h"
#include "runner/room/room_draw.h"
#include "runner/window/window.h"
#include "runner/window/window_display_builtins.h"
#include "runner/window_base/window_shared_block.h"
#include "tests/room/camera/camera_test_support.h"

namespace {

class ViewMapping : public CameraFixture {
protected:
    void SetUp() override
    {
        CameraFixture::SetUp();
        SharedRunnerBlock_Get()->clientWidth = 640;
        SharedRunnerBlock_Get()->clientHeight = 360;
        g_GraphicsDevice.screenWidth = 640;
        g_GraphicsDevice.screenHeight = 360;
        g_AppSurface = AppSurfaceState{};
        g_AppSurface.width = 640;
        g_AppSurface.height = 360;
        RoomDraw_Init();
        ViewRegions_ResetAll();
        m_room->m_enableViews = true;
    }
    void TearDown() override
    {
        ViewRegions_ResetAll();
        CameraFixture::TearDown();
    }

    // A visible view showing a room rectangle in a port, through a camera of its own.
    void SetView(int32_t i, float x, float y, float w, float h, int32_t px, int32_t py, int32_t pw, int32_t ph,
                 float angle = 0.0f)
    {
        RoomView& view = m_room->m_Views[i];
        view.visible = true;
        view.viewX = x;
        view.viewY = y;
        view.viewWidth = w;
        view.viewHeight = h;
        view.portX = px;
        view.portY = py;
        view.portWidth = pw;
        view.portHeight = ph;
        view.followObject = -1;
        CCamera* camera = g_CameraManager.CreateCameraFromView(view);
        camera->SetViewAngle(angle);
        camera->Rebuild();
        view.cameraId = camera->GetId();
    }

    void MouseToRoom(int32_t wx, int32_t wy, float* rx, float* ry) { Window_MouseToRoom(wx, wy, rx, ry); }
};

TEST_F(ViewMapping, RoomPointsGoToTheWindowAndBack)
{
    // View 0: a 320 x 180 part of the room doubled into the whole window.
    SetView(0, 100, 50, 320, 180, 0, 0, 640, 360);
    // View 1: a 400 x 300 part turned 90 degrees into a 200 x 150 port at the bottom right.
    SetView(1, 600, 600, 400, 300, 440, 210, 200, 150, 90.0f);
    Room_UpdateViews();
    struct Case {
        int32_t view;
        float x, y;
        int32_t wx, wy;  // in the window
    };
    const Case cases[] = {
        {0, 100, 50, 0, 0},
        {0, 260, 140, 320, 180},
        {0, 419, 229, 638, 358},
        {0, 150, 100, 100, 100},
        // The centre of a turned view stays the centre of its port.
        {1, 800, 750, 540, 285},
        // Turned a quarter: what lies above in the room shows to the left,
        // what lies to the right shows above.
        {1, 800, 650, 490, 285},
        {1, 850, 750, 540, 260},
    };
    for (const Case& c : cases) {
        int32_t wx = 0;
        int32_t wy = 0;
        View_RoomToWindow(c.view, c.x, c.y, &wx, &wy);
        EXPECT_NEAR(wx, c.wx, 1) << c.view << ": " << c.x << ", " << c.y;
        EXPECT_NEAR(wy, c.wy, 1) << c.view << ": " << c.x << ", " << c.y;
        int32_t rx = 0;
        int32_t ry = 0;
        ASSERT_TRUE(View_WindowToRoom(c.view, c.wx, c.wy, &rx, &ry));
        // One window pixel is up to two room pixels in these views.
        EXPECT_NEAR(rx, c.x, 2.0) << c.view << " back from " << c.wx << ", " << c.wy;
        EXPECT_NEAR(ry, c.y, 2.0) << c.view << " back from " << c.wx << ", " << c.wy;
    }
}

TEST_F(ViewMapping, TheMouseMapsThroughTheHighestViewHoldingIt)
{
    SetView(0, 0, 0, 640, 360, 0, 0, 640, 360);
    SetView(3, 1000, 1000, 100, 100, 0, 0, 100, 100);
    Room_UpdateViews();
    struct Case {
        int32_t wx, wy;
        float rx, ry;
    };
    const Case cases[] = {
        {50, 50, 1050, 1050},  // both ports hold it: view 3
        {300, 200, 300, 200},  // only view 0
    };
    for (const Case& c : cases) {
        float rx = 0;
        float ry = 0;
        MouseToRoom(c.wx, c.wy, &rx, &ry);
        EXPECT_FLOAT_EQ(rx, c.rx) << c.wx << ", " << c.wy;
        EXPECT_FLOAT_EQ(ry, c.ry) << c.wx << ", " << c.wy;
    }
    EXPECT_EQ(View_FindAtWindowPoint(50, 50), 3);
    EXPECT_EQ(View_FindAtWindowPoint(300, 200), 0);
    // A view drawing to a surface of its own is not under the mouse.
    m_room->m_Views[3].surfaceId = 5;
    EXPECT_EQ(View_FindAtWindowPoint(50, 50), 0);
}

TEST_F(ViewMapping, WithoutViewsTheRoomIsStretchedOverTheWindow)
{
    m_room->m_enableViews = false;
    m_room->m_width = 1024;
    m_room->m_height = 720;
    SharedRunnerBlock_Get()->clientWidth = 512;
    Room_UpdateViews();
    float rx = 0;
    float ry = 0;
    MouseToRoom(100, 100, &rx, &ry);
    EXPECT_FLOAT_EQ(rx, 200);
    EXPECT_FLOAT_EQ(ry, 200);
    // Without a room the window position stands.
    g_RunRoom = nullptr;
    MouseToRoom(100, 100, &rx, &ry);
    EXPECT_FLOAT_EQ(rx, 100);
    g_RunRoom = m_room.get();
}

TEST_F(ViewMapping, ALetterboxedWindowMapsThroughTheDrawnRectangle)
{
    // A 16:9 application surface kept in a 4:3 window: 60-pixel bars above and below.
    SharedRunnerBlock_Get()->clientHeight = 480;
    g_GraphicsDevice.screenHeight = 480;
    g_GraphicsDevice.keepAspect = true;
    g_AppSurface.inUse = true;
    SetView(0, 0, 0, 640, 360, 0, 0, 640, 360);
    SetView(2, 1000, 1000, 320, 180, 320, 180, 320, 180);
    Room_UpdateViews();
    InputDevice& mouse = g_InputState.current.devices[0];
    const InputDevice saved = mouse;
    struct Case {
        int32_t view, wx, wy;
        double x, y;  // window_view_mouse_get_x and _y
    };
    const Case cases[] = {
        {0, 100, 160, 100, 100},   {0, 100, 30, 100, -29},   // in the top bar: above the room (rounded towards 0)
        {2, 480, 330, 1160, 1090}, {2, 100, 160, 780, 920},  // outside its port it still maps
        {5, 100, 160, 100, 160},                             // a view the frame did not place: the window position
        {-1, 100, 160, 100, 160},
    };
    const BuiltinRoutine getX = F_WindowViewMouseGetX;
    const BuiltinRoutine getY = F_WindowViewMouseGetY;
    for (const Case& c : cases) {
        mouse.rawX = c.wx;
        mouse.rawY = c.wy;
        RValue view;
        RValue_InitReal(&view, c.view);
        RValue x;
        RValue y;
        RValue_InitUndefined(&x);
        RValue_InitUndefined(&y);
        getX(x, nullptr, nullptr, 1, &view);
        getY(y, nullptr, nullptr, 1, &view);
        EXPECT_EQ(x.real, c.x) << "view " << c.view << " at " << c.wx << ", " << c.wy;
        EXPECT_EQ(y.real, c.y) << "view " << c.view << " at " << c.wx << ", " << c.wy;
    }
    float rx = 0;
    float ry = 0;
    MouseToRoom(500, 400, &rx, &ry);
    EXPECT_FLOAT_EQ(rx, 1180);
    EXPECT_FLOAT_EQ(ry, 1160);
    mouse = saved;
}

// A view showing twice its port's size: window_views_mouse_get_x and _y map
// the mouse through it; room points map back to the window only through a
// view the latest frame placed.
TEST_F(ViewMapping, AScaledViewMapsTheMouseBothWays)
{
    SetView(0, 100, 50, 1280, 720, 0, 0, 640, 360);
    Room_UpdateViews();
    InputDevice& mouse = g_InputState.current.devices[0];
    const InputDevice saved = mouse;
    const struct {
        int32_t wx, wy;
        double rx, ry;
    } cases[] = {{0, 0, 100, 50}, {100, 30, 300, 110}, {639, 359, 1378, 768}};
    for (const auto& c : cases) {
        mouse.rawX = c.wx;
        mouse.rawY = c.wy;
        RValue x;
        RValue y;
        RValue_InitUndefined(&x);
        RValue_InitUndefined(&y);
        F_WindowViewsMouseGetX(x, nullptr, nullptr, 0, nullptr);
        F_WindowViewsMouseGetY(y, nullptr, nullptr, 0, nullptr);
        EXPECT_EQ(x.real, c.rx) << c.wx << ", " << c.wy;
        EXPECT_EQ(y.real, c.ry) << c.wx << ", " << c.wy;
    }
    mouse = saved;

    int32_t wx = 0;
    int32_t wy = 0;
    View_RoomToWindow(0, 300.0f, 110.0f, &wx, &wy);  // truncated: within a pixel
    EXPECT_NEAR(wx, 100, 1);
    EXPECT_NEAR(wy, 30, 1);
    // An entry the frame did not place gives the point back, rounded.
    View_RoomToWindow(4, 300.4f, 110.6f, &wx, &wy);
    EXPECT_EQ(wx, 300);
    EXPECT_EQ(wy, 111);
}

// At room start the window is asked for the extent of the visible views'
// ports (at least 8), or the room's size with views off, never more than the
// window's largest size; the size it already has asks for nothing.
TEST_F(ViewMapping, RoomStartAsksTheWindowForTheViewsSize)
{
    struct Case {
        bool views;
        int32_t portRight, portBottom;  // of the one visible view
        int32_t width, height;          // asked for; -1 none
    };
    const Case cases[] = {
        {true, 320, 200, 320, 200}, {true, 4, 2, 8, 8},
        {true, 900, 700, 640, 360},  // clamped to the window's largest size
        {false, 0, 0, 500, 300},     // the room's own size
        {true, 320, 240, -1, -1},    // the size the window has
    };
    m_room->m_width = 500;
    m_room->m_height = 300;
    for (const Case& c : cases) {
        g_Window.targetWidth = 320;
        g_Window.targetHeight = 240;
        g_DisplayReset = DisplayResetState{};
        m_room->m_enableViews = c.views;
        for (RoomView& view : m_room->m_Views) view.visible = false;
        SetView(0, 0, 0, 100, 100, 0, 0, c.portRight, c.portBottom);
        Room_SetupViewsForRoom();
        EXPECT_EQ(g_DisplayReset.requestedWidth, c.width) << c.portRight << " x " << c.portBottom;
        EXPECT_EQ(g_DisplayReset.requestedHeight, c.height) << c.portRight << " x " << c.portBottom;
        if (c.width > 0) {
            EXPECT_EQ(Window_GetTargetWidth(), c.width);
            EXPECT_EQ(Window_GetTargetHeight(), c.height);
        }
    }
}

}  // namespace
