// DrawRoom: the frame's picture. The pre-draw pass, then each visible view
// (or the whole room when views are off) through its camera into the
// application surface or the window, the post-draw pass, the application
// surface onto the window, and the GUI passes on top.
#include "runner/draw/room/room_draw_frame.h"

#include "runner/core/error/error.h"
#include "runner/core/timing.h"
#include "runner/core/value/conversions.h"
#include "runner/debug/profiler.h"
#include "runner/gfx/batcher/batcher.h"
#include "runner/gfx/gfx_hooks.h"
#include "runner/gfx/gr_device.h"
#include "runner/gfx/gr_frame.h"
#include "runner/gfx/gr_view.h"
#include "runner/gfx/matrices.h"
#include "runner/gfx/surface/surfaces.h"
#include "runner/instance/step_phases.h"
#include "runner/room/camera/camera.h"
#include "runner/room/camera/camera_manager.h"
#include "runner/room/room.h"
#include "runner/room/room_draw.h"
#include "runner/room/room_draw_internal.h"
#include "runner/window_base/window_record.h"

namespace {

constexpr int32_t kDrawEvent = 8;
// Bits for the flags of Graphics::Clear; DrawTheRoom combines them, 1 | 2 giving 3 for colour,
// depth and stencil.
constexpr uint32_t kClearColour = 1;
constexpr uint32_t kClearDepthStencil = 2;

// Raises a width or height of zero or less to 1, so that the viewports, views and surface sizes
// taken from it are not empty: 1280 by 0 becomes 1280 by 1.
void RoomDraw_WindowSize(int32_t* width, int32_t* height)
{
    GR_GetScreenSize(width, height);
    if (*width <= 0) *width = 1;
    if (*height <= 0) *height = 1;
}

// What the camera just applied shows, for culling.
void RoomDraw_ExtentsFromView()
{
    // Order is left, top, right, bottom, as the tile overlap test reads it. Call this after the
    // camera's Apply, or the extents are those of an earlier view.
    g_RoomDraw.extents[0] = g_View.cullLeft;
    g_RoomDraw.extents[1] = g_View.cullTop;
    g_RoomDraw.extents[2] = g_View.cullRight;
    g_RoomDraw.extents[3] = g_View.cullBottom;
}

// The alpha is forced to 255 and only the colour is cleared; depth and stencil keep what they
// hold.
void RoomDraw_ClearToWindowColour() { Graphics::Clear(Window_GetColour() | 0xFF000000u, 1.0f, 0, kClearColour); }

// Made, resized or freed here only: step 2 of the frame's drawing.
void AppSurface_Upkeep(int32_t windowWidth, int32_t windowHeight)
{
    AppSurfaceState& surface = g_AppSurface;
    // With the surface turned off its size follows the window, because RoomDraw_Views takes its
    // viewport from these fields whether or not a surface is in use.
    if (!surface.wanted) {
        surface.width = windowWidth;
        surface.height = windowHeight;
        if (AppSurface_Exists(surface.id)) AppSurface_Free(surface.id);
        surface.id = APP_SURFACE_NONE;
        surface.inUse = false;
        return;
    }
    // The size is chosen only while no surface is in use: first the wanted size, then the
    // remembered one, then the window's. Wanted 640 by 0 with nothing remembered in a 1280 by 720
    // window gives 640 by 720.
    if (!surface.inUse) {
        if (surface.wantedWidth > 0) surface.width = surface.wantedWidth;
        if (surface.wantedHeight > 0) surface.height = surface.wantedHeight;
        if (surface.width <= 0) surface.width = windowWidth;
        if (surface.height <= 0) surface.height = windowHeight;
    }
    // A surface that is missing is made at the size above and that size is
    // remembered; one that exists is only remade for a pending surface_resize.
    const bool missing = surface.id < 0 || !AppSurface_Exists(surface.id);
    // Whether the surface was missing is settled before this call, since afterwards it can no
    // longer be told.
    const int32_t id = AppSurface_Create(surface.width, surface.height);
    int32_t width = 0;
    int32_t height = 0;
    // The size is read back from the surface, so the fields below hold what was really made and
    // not what was asked for.
    surface.inUse = id >= 0 && AppSurface_GetSize(id, &width, &height);
    if (!surface.inUse) {
        // Without a device no surface can be made: the views go straight to the frame.
        surface.id = APP_SURFACE_NONE;
        surface.width = windowWidth;
        surface.height = windowHeight;
        return;
    }
    surface.id = id;
    surface.width = width;
    surface.height = height;
    g_GfxHooks.appSurfaceDrawRect = AppSurface_GetDrawRect;
    // For a surface that already existed the wanted size is left alone, as it may hold a resize
    // still to be done.
    if (missing) {
        surface.wantedWidth = width;
        surface.wantedHeight = height;
    }
}

// For each visible view, in index order: choose the target and viewport, run the camera's begin
// script, apply it, draw the room, run the end script, and leave no camera active.
void RoomDraw_RunViews(const CRoom* room)
{
    CCamera* camera = nullptr;
    for (int32_t i = 0; i < kRoomViewCount; ++i) {
        const RoomView& view = room->m_Views[i];
        if (!view.visible) continue;
        g_RoomDraw.viewCurrent = i;
        int32_t surfaceWidth = 0;
        int32_t surfaceHeight = 0;
        // A view with no surface, or one whose size cannot be read, is drawn through its port on
        // the frame target.
        const bool ownSurface =
            view.surfaceId != -1 && AppSurface_GetSize(view.surfaceId, &surfaceWidth, &surfaceHeight);
        if (ownSurface) {
            // Sends out what was batched for the old target before the target changes.
            Graphics::Flush();
            g_CameraManager.SetActiveCamera(view.cameraId);
            AppSurface_PushTarget(view.surfaceId);
            // The view fills its own surface; its port is not used.
            GR_SetViewport(0, 0, surfaceWidth, surfaceHeight);
        } else {
            // Ports are scaled and then truncated: x 33 at a scale of 1.5 is 49.5 and becomes 49.
            GR_SetViewport(Real_TruncateToInt32(static_cast<float>(view.portX) * g_RoomDraw.portScaleX),
                           Real_TruncateToInt32(static_cast<float>(view.portY) * g_RoomDraw.portScaleY),
                           Real_TruncateToInt32(static_cast<float>(view.portWidth) * g_RoomDraw.portScaleX),
                           Real_TruncateToInt32(static_cast<float>(view.portHeight) * g_RoomDraw.portScaleY));
        }
        g_CameraManager.SetActiveCamera(view.cameraId);
        camera = g_CameraManager.GetActiveCamera();
        if (camera != nullptr) {
            // The begin script may still change the camera, so it comes before Apply, and the
            // culling extents are read after both. Without a camera the room is drawn with the
            // extents set last.
            camera->RunBeginScript();
            camera->Apply();
            RoomDraw_ExtentsFromView();
        }
        DrawTheRoom(g_RoomDraw.extents);
        // Game code run by the drawing may have switched or removed cameras, so the view's camera
        // is selected and looked up again, not reached through the earlier pointer.
        g_CameraManager.SetActiveCamera(view.cameraId);
        if (CCamera* active = g_CameraManager.GetActiveCamera()) active->RunEndScript();
        g_CameraManager.SetActiveCamera(-1);
        if (ownSurface) AppSurface_PopTarget();
    }
}

void RoomDraw_Views(const CRoom* room)
{
    // With views off, one pass shows the whole room, and the view index that game code sees is 0.
    if (!room->m_enableViews) {
        g_RoomDraw.viewCurrent = 0;
        Graphics::Flush();
        GR_SetViewport(0, 0, g_AppSurface.width, g_AppSurface.height);
        Camera_SetupTargetView(0.0f, 0.0f, static_cast<float>(room->m_width), static_cast<float>(room->m_height), 0.0f);
        if (CCamera* active = g_CameraManager.GetActiveCamera()) {
            active->RunBeginScript();
            active->Apply();
            RoomDraw_ExtentsFromView();
        }
        DrawTheRoom(g_RoomDraw.extents);
        // The end script is run on the default camera, found by its id or else from the manager,
        // and not on whichever camera is active after the drawing.
        CCamera* fallback = g_CameraManager.GetCamera(g_DefaultCameraId);
        if (fallback == nullptr) fallback = g_CameraManager.GetDefaultCamera();
        fallback->RunEndScript();
        g_CameraManager.SetActiveCamera(-1);
        return;
    }
    // Done once before the first view, so whatever the ports leave uncovered shows the window
    // colour.
    if (room->m_clearViewportBackground) RoomDraw_ClearToWindowColour();
    // The ports' union fills the frame target, the application surface or
    // the window alike, as the mouse mapping reads them back.
    const float savedX = g_RoomDraw.portScaleX;
    const float savedY = g_RoomDraw.portScaleY;
    // Holds only while the views run; the caller's scales are put back below.
    g_RoomDraw.portScaleX = g_RoomDraw.viewsPortScaleX;
    g_RoomDraw.portScaleY = g_RoomDraw.viewsPortScaleY;
    RoomDraw_RunViews(room);
    g_RoomDraw.portScaleX = savedX;
    g_RoomDraw.portScaleY = savedY;
    // The last view's batch must be drawn before the caller changes the target and viewport.
    Graphics::Flush();
}

void RoomDraw_Gui()
{
    g_RoomDraw.drawingGui = true;
    Gui_RestoreView();
    static constexpr int32_t kGuiPasses[] = {74, 64, 75};
    // The order of the array is the order of drawing. The passes take the extents left by the last
    // view, and the active lists are brought up to date after each pass.
    for (int32_t subtype : kGuiPasses) {
        Room_PerformDrawEvent(g_RoomDraw.extents, kDrawEvent, subtype);
        UpdateActiveLists();
    }
    g_RoomDraw.drawingGui = false;
}

}  // namespace

// Without a current room nothing happens, the surface upkeep included. Otherwise the steps depend
// on their order: each one relies on the target, viewport and scales left by the one before.
void DrawRoom(int32_t mouseX, int32_t mouseY)
{
    CRoom* room = g_RunRoom;
    if (room == nullptr) return;
    ProfileBlockScope mark(PROFILE_BLOCK_DRAW_ROOM);
    int32_t width = 0;
    int32_t height = 0;
    RoomDraw_WindowSize(&width, &height);
    const auto w = static_cast<float>(width);
    const auto h = static_cast<float>(height);
    // Comes first because everything below relies on the surface's size and on whether it is in
    // use.
    AppSurface_Upkeep(width, height);

    GR_SetViewport(0, 0, width, height);
    Camera_SetupTargetView(0.0f, 0.0f, w, h, 0.0f);
    g_RoomDraw.portScaleX = g_RoomDraw.portScaleY = 1.0f;

    const float window[4] = {0.0f, 0.0f, w, h};
    bool deferredClear = false;
    const bool preDrawCleared = Room_PerformPreDrawEvent(window, kDrawEvent, 76, room->m_clearDisplayBuffer);
    // If no instance ran the pre-draw event, the pass cleared nothing and the clear is still owed.
    // With a surface in use it waits until the window is the target again; otherwise it is done at
    // once.
    if (room->m_clearDisplayBuffer && !preDrawCleared) {
        if (g_AppSurface.inUse)
            deferredClear = true;
        else
            RoomDraw_ClearToWindowColour();
    }
    if (g_AppSurface.inUse) AppSurface_PushTarget(g_AppSurface.id);
    // The frame target is cleared whole in this frame before it is drawn on
    // or shown, so its old picture is not needed while the room is drawn:
    // the window may stand in for the surface.
    const bool standIn = g_AppSurface.inUse && room->m_clearDisplayBuffer;
    if (standIn) GR_Surface_AllowWindowStandIn(g_AppSurface.id);
    Room_UpdateViews();
    RoomDraw_Views(room);
    // The permission ends before the surface is popped and shown.
    if (standIn) GR_Surface_AllowWindowStandIn(-1);

    if (g_AppSurface.inUse) {
        // The time taken by the pop is counted together with the clears.
        const int64_t start = Timing_GetTimeUS();
        AppSurface_PopTarget();
        g_RoomDraw.clearMicroseconds += Timing_GetTimeUS() - start;
    }
    // The views changed the viewport, the view area and perhaps the scales, so the post-draw pass
    // gets the whole window back.
    GR_SetViewport(0, 0, width, height);
    GR_SetViewArea(0.0f, 0.0f, w, h, 0.0f);
    g_RoomDraw.portScaleX = g_RoomDraw.portScaleY = 1.0f;
    // The surface has been popped, so this reaches the window, and it comes before the post-draw
    // pass so as not to wipe what that draws.
    if (deferredClear) RoomDraw_ClearToWindowColour();

    Room_PerformDrawEvent(window, kDrawEvent, 77);
    UpdateActiveLists();
    // A target that game code left set would catch the rest of the frame, so the surface copy, the
    // GUI passes and the cursor are skipped.
    if (AppSurface_StackDepth() != 0) {
        Error_Show("Unbalanced surface stack. You MUST use surface_reset_target() for each set.");
    } else {
        Draw_SetDepth(0.0f);
        // With automatic drawing off, putting the surface on the window is left to game code.
        if (g_AppSurface.autoDraw && g_AppSurface.inUse)
            AppSurface_Draw(g_AppSurface.id, 0, 0, width, height, g_GraphicsDevice.keepAspect, true);
        RoomDraw_Gui();
        Room_DrawCursorSprite(width, height, mouseX, mouseY);
        g_RoomDraw.viewCurrent = 0;
    }
}

void DrawTheRoom(const float rect[4])
{
    const CRoom* room = g_RunRoom;
    ProfileBlockScope mark(PROFILE_BLOCK_DRAW_THE_ROOM);
    // Both calls in DrawRoom's views pass the extents themselves, which makes this a harmless copy
    // onto itself.
    for (int i = 0; i < 4; ++i) g_RoomDraw.extents[i] = rect[i];
    uint32_t flags = 0;
    uint32_t colour = 0;
    if (room != nullptr && room->m_clearDisplayBuffer) flags |= kClearDepthStencil;
    if (room != nullptr && room->m_showColour) {
        flags |= kClearColour;
        colour = (room->m_colour & 0xFFFFFFu) | 0xFF000000u;
    }
    // Any clear takes depth and stencil along: a room that only shows a colour has flags 1 and
    // clears with 3. With flags 2 the colour stays 0 and is not written.
    if (flags != 0) {
        const int64_t start = Timing_GetTimeUS();
        Graphics::Clear(colour, 1.0f, 0, flags | kClearDepthStencil);
        g_RoomDraw.clearMicroseconds += Timing_GetTimeUS() - start;
    }
    // Draw begin, the layer walk and draw end, in that order; the lists are updated between them
    // so each starts from the current instances.
    Room_PerformDrawEvent(g_RoomDraw.extents, kDrawEvent, 72);
    UpdateActiveLists();
    Room_DrawLayers(g_RoomDraw.extents);
    UpdateActiveLists();
    Room_PerformDrawEvent(g_RoomDraw.extents, kDrawEvent, 73);
    UpdateActiveLists();
}
