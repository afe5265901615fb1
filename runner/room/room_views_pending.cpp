// Stands in for resizing the back buffer to a room's views until the display
// code offers it: the window keeps the size the game started with.
#include "runner/room/room_draw_internal.h"

void RoomViews_SetBackBufferSize(int32_t /*width*/, int32_t /*height*/) {}
