// The back-buffer size a room asks for at its start: the extent of its
// visible views' ports, or the room itself with views off.
#include <algorithm>

#include "runner/room/room.h"
#include "runner/room/room_draw.h"
#include "runner/room/room_draw_internal.h"
#include "runner/window_base/window_record.h"
#include "runner/window_base/window_shared_block.h"

// The window becomes the size the room asks for, as window_set_size makes
// it (the swap chain follows through the display reset), and that size is
// the one the next room's start compares with.
void RoomViews_SetBackBufferSize(int32_t width, int32_t height)
{
    g_Window.targetWidth = width;
    g_Window.targetHeight = height;
    Window_RequestSize(width, height);
}

void Room_SetupViewsForRoom()
{
    const CRoom* room = g_RunRoom;
    if (room == nullptr) return;
    int32_t width = room->m_width;
    int32_t height = room->m_height;
    if (room->m_enableViews) {
        width = 8;
        height = 8;
        for (const RoomView& view : room->m_Views) {
            if (!view.visible) continue;
            width = std::max(width, view.portX + view.portWidth);
            height = std::max(height, view.portY + view.portHeight);
        }
    }
    const SharedRunnerBlock* block = SharedRunnerBlock_Get();
    if (block->clientWidth > 0) width = std::min(width, static_cast<int32_t>(block->clientWidth));
    if (block->clientHeight > 0) height = std::min(height, static_cast<int32_t>(block->clientHeight));
    if (width != Window_GetTargetWidth() || height != Window_GetTargetHeight())
        RoomViews_SetBackBufferSize(width, height);
}

void Room_SetUpViews(CRoom* /*room*/) { Room_SetupViewsForRoom(); }
