/*
 * Converts points between the window and the room through the table of view regions. A window
 * point first loses the application surface's draw offset and is scaled to port pixels, then goes
 * through the inverse matrix of the view's camera; the opposite direction uses the forward matrix.
 * Regions share their index with the current room's views, and cameras are rebuilt when stale
 * before a matrix is read. The table is only read or reset here, so the answers depend on what was
 * last placed in it.
 */
#include "runner/room/camera/view_regions.h"

#include <cmath>

#include "runner/core/value/conversions.h"
#include "runner/room/camera/camera.h"
#include "runner/room/camera/camera_manager.h"
#include "runner/room/room.h"
#include "runner/room/room_draw.h"
#include "runner/window_base/window_shared_block.h"

// The table is larger than a room's set of views: entries from kRoomViewCount up have no room view
// behind them, so they get no camera and never qualify for a hit test.
ViewRegion g_ViewRegions[VIEW_REGION_COUNT];

namespace {

// Applied as (window - offset) * scale on each axis, which gives the coordinates the region ports
// are compared in.
struct WindowMapping {
    int32_t ox = 0, oy = 0;
    float sx = 1.0f, sy = 1.0f;  // window pixels to application-surface pixels, over the port scale
};

// The offset is taken off twice because the margin is assumed equal on both sides: a client size
// of 1280 with offset 160 leaves 960. An empty or negative span becomes 1, so the divisions by it
// stay defined.
float ViewRegion_Span(int32_t clientSize, int32_t offset)
{
    const int32_t span = clientSize - 2 * offset;
    return static_cast<float>(span > 0 ? span : 1);
}

WindowMapping ViewRegion_Mapping()
{
    WindowMapping mapping;
    int32_t right = 0, bottom = 0;
    // Only the left and top edges are kept; right and bottom merely receive the call's other two
    // outputs.
    AppSurface_GetDrawRect(&mapping.ox, &mapping.oy, &right, &bottom);
    const SharedRunnerBlock* block = SharedRunnerBlock_Get();
    const auto clientWidth = static_cast<int32_t>(block->clientWidth);
    const auto clientHeight = static_cast<int32_t>(block->clientHeight);
    // A surface without a size yet is treated as being as large as the client area.
    const int32_t surfaceWidth = g_AppSurface.width > 0 ? g_AppSurface.width : clientWidth;
    const int32_t surfaceHeight = g_AppSurface.height > 0 ? g_AppSurface.height : clientHeight;
    // Example with a port scale of 1: a surface 480 wide drawn over a span of 960 gives 0.5, so
    // with offset 160 window x 640 lands on (640 - 160) * 0.5 = 240.
    mapping.sx =
        static_cast<float>(surfaceWidth) / ViewRegion_Span(clientWidth, mapping.ox) / g_RoomDraw.viewsPortScaleX;
    mapping.sy =
        static_cast<float>(surfaceHeight) / ViewRegion_Span(clientHeight, mapping.oy) / g_RoomDraw.viewsPortScaleY;
    return mapping;
}

// Only the upper bound is tested here, so callers must rule out a negative index first. The
// rebuild happens before the pointer is handed out, so that the matrices read from it are current.
CCamera* ViewRegion_Camera(int32_t i)
{
    if (g_RunRoom == nullptr || i >= kRoomViewCount) return nullptr;
    CCamera* camera = g_CameraManager.GetCamera(g_RunRoom->m_Views[i].cameraId);
    if (camera != nullptr && camera->NeedsRebuild()) camera->Rebuild();
    return camera;
}

// Active, with a visible room view that draws to no surface of its own.
bool ViewRegion_Qualifies(int32_t i)
{
    // The table is indexed before i is compared with the view count, so i must already lie inside
    // the table.
    if (!g_ViewRegions[i].active || g_RunRoom == nullptr || i >= kRoomViewCount) return false;
    const RoomView& view = g_RunRoom->m_Views[i];
    return view.visible && view.surfaceId == -1;
}

// The right and bottom edges are exclusive: a port at 0 with width 320 holds 319 but not 320, so
// two ports side by side never both claim a point.
bool ViewRegion_PortHolds(int32_t i, const WindowMapping& mapping, int32_t wx, int32_t wy)
{
    const ViewRegion& region = g_ViewRegions[i];
    const auto px = Real_TruncateToInt32(static_cast<float>(wx - mapping.ox) * mapping.sx);
    const auto py = Real_TruncateToInt32(static_cast<float>(wy - mapping.oy) * mapping.sy);
    return region.portX <= px && px < region.portX + region.portWidth && region.portY <= py &&
           py < region.portY + region.portHeight;
}

}  // namespace

void ViewRegions_ResetAll()
{
    for (ViewRegion& region : g_ViewRegions) region = ViewRegion{};
}

bool View_WindowToRoom(int32_t i, int32_t wx, int32_t wy, int32_t* rx, int32_t* ry)
{
    if (i < 0 || i >= VIEW_REGION_COUNT) return false;
    const ViewRegion& region = g_ViewRegions[i];
    // The port size is a divisor further down, hence the early exit on zero.
    if (!region.active || region.portWidth == 0 || region.portHeight == 0) return false;
    const WindowMapping mapping = ViewRegion_Mapping();
    int32_t x = Real_TruncateToInt32(static_cast<float>(wx - mapping.ox) * mapping.sx) - region.portX;
    int32_t y = Real_TruncateToInt32(static_cast<float>(wy - mapping.oy) * mapping.sy) - region.portY;
    // Without a camera the answer stays in pixels relative to the port's corner.
    if (const CCamera* camera = ViewRegion_Camera(i)) {
        // Port pixels become the range -1 to 1: x 160 in a port 320 wide gives 0.5 * 2 - 1 = 0,
        // the centre.
        const float nx = static_cast<float>(x) / static_cast<float>(region.portWidth) * 2.0f - 1.0f;
        const float ny = static_cast<float>(y) / static_cast<float>(region.portHeight) * 2.0f - 1.0f;
        const float* m = camera->InvViewProjMatrix();
        // Elements 12 and 13 are the translation; the depth terms are left out, which takes depth
        // as 0. Adding 0.5 before truncation rounds positive results to the nearest pixel: 99.6
        // becomes 100.
        x = Real_TruncateToInt32(m[0] * nx + m[4] * ny + m[12] + 0.5f);
        y = Real_TruncateToInt32(m[1] * nx + m[5] * ny + m[13] + 0.5f);
    }
    *rx = x;
    *ry = y;
    return true;
}

void View_RoomToWindow(int32_t i, float x, float y, int32_t* wx, int32_t* wy)
{
    *wx = Real_TruncateToInt32(std::nearbyint(x));
    *wy = Real_TruncateToInt32(std::nearbyint(y));
    // The outputs already hold the rounded room point, so this and each later early return leave a
    // usable answer.
    if (i < 0 || i >= VIEW_REGION_COUNT) return;
    const ViewRegion& region = g_ViewRegions[i];
    // Only regions the latest frame placed map through their camera.
    if (!region.active || region.viewWidth == 0.0f || region.viewHeight == 0.0f) return;
    const CCamera* camera = ViewRegion_Camera(i);
    if (camera == nullptr) return;
    float v[16];
    camera->GetViewProjMatrix(v);
    // The perspective divisor for a point at depth 0; it must not be zero, since both clip
    // coordinates are divided by it.
    const float w = v[3] * x + v[7] * y + v[15];
    if (w == 0.0f) return;
    // The clip range -1 to 1 is then spread over the port: clip 0 in a port at 100 with width 320
    // gives 0.5 * 320 + 100 = 260.
    const float clipX = (v[0] * x + v[4] * y + v[12]) / w;
    const float clipY = (v[1] * x + v[5] * y + v[13]) / w;
    *wx = Real_TruncateToInt32((clipX * 0.5f + 0.5f) * static_cast<float>(region.portWidth) +
                               static_cast<float>(region.portX));
    *wy = Real_TruncateToInt32((clipY * 0.5f + 0.5f) * static_cast<float>(region.portHeight) +
                               static_cast<float>(region.portY));
}

int32_t View_FindAtWindowPoint(int32_t wx, int32_t wy)
{
    if (g_RunRoom == nullptr) return -1;
    // Worked out once, since the mapping is the same for every region in the scan.
    const WindowMapping mapping = ViewRegion_Mapping();
    for (int32_t i = VIEW_REGION_COUNT - 1; i >= 0; --i)
        if (ViewRegion_Qualifies(i) && ViewRegion_PortHolds(i, mapping, wx, wy)) return i;
    return -1;
}

void Window_MouseToRoom(int32_t x, int32_t y, float* roomX, float* roomY)
{
    const WindowMapping mapping = ViewRegion_Mapping();
    const CRoom* room = g_RunRoom;
    // With no room there is nothing to scale to, so only the draw offset is taken off.
    if (room == nullptr) {
        *roomX = static_cast<float>(x - mapping.ox);
        *roomY = static_cast<float>(y - mapping.oy);
        return;
    }
    bool tried = false;
    int32_t rx = 0;
    int32_t ry = 0;
    // Each qualifying region overwrites rx and ry, and the walk stops at the first whose port
    // holds the point. If none holds it, the result of the lowest region converted remains, so a
    // mouse outside every port still gets a room position.
    for (int32_t i = VIEW_REGION_COUNT - 1; i >= 0; --i) {
        if (!ViewRegion_Qualifies(i) || !View_WindowToRoom(i, x, y, &rx, &ry)) continue;
        tried = true;
        if (ViewRegion_PortHolds(i, mapping, x, y)) break;
    }
    // No view could convert the point, so the drawn span is stretched over the whole room: with
    // offset 0, a client 1280 wide and a room 640 wide, x 320 gives 160.
    if (!tried) {
        const SharedRunnerBlock* block = SharedRunnerBlock_Get();
        rx = Real_TruncateToInt32(static_cast<float>(x - mapping.ox) * static_cast<float>(room->m_width) /
                                  ViewRegion_Span(static_cast<int32_t>(block->clientWidth), mapping.ox));
        ry = Real_TruncateToInt32(static_cast<float>(y - mapping.oy) * static_cast<float>(room->m_height) /
                                  ViewRegion_Span(static_cast<int32_t>(block->clientHeight), mapping.oy));
    }
    *roomX = static_cast<float>(rx);
    *roomY = static_cast<float>(ry);
}

bool Room_ViewVisible(const CRoom* room, int32_t view)
{
    return room != nullptr && room->m_enableViews && view >= 0 && view < kRoomViewCount && room->m_Views[view].visible;
}

bool View_GetCameraInverseMatrix(const CRoom* room, int32_t view, float matrix[16])
{
    // Neither the room's view switch nor the view's visibility is consulted, so a hidden view's
    // camera answers too. The matrix is written only when true is returned.
    if (room == nullptr || view < 0 || view >= kRoomViewCount) return false;
    CCamera* camera = g_CameraManager.GetCamera(room->m_Views[view].cameraId);
    if (camera == nullptr) return false;
    if (camera->NeedsRebuild()) camera->Rebuild();
    camera->GetInvViewProjMatrix(matrix);
    return true;
}

bool CRoom::ViewVisible(int32_t view) const { return Room_ViewVisible(this, view); }

bool CRoom::ViewInverseMatrix(int32_t view, float matrix[16]) const
{
    return View_GetCameraInverseMatrix(this, view, matrix);
}

void Shell_ResetWindowViews()
{
    // Both flags go to true, whatever they held before.
    g_AppSurface.wanted = true;
    g_AppSurface.autoDraw = true;
    ViewRegions_ResetAll();
}
