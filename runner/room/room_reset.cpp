/*
 * Assigns starting values to the globals that rooms, cameras, layers and drawing share, after
 * resetting the room effects. It takes no arguments and frees no room, only dropping the pointer
 * to the current one.
 */
#include "runner/room/room_reset.h"

#include "runner/instance/collision/collision_queries_tilemap.h"
#include "runner/room/camera/camera_manager.h"
#include "runner/room/layer.h"
#include "runner/room/room.h"
#include "runner/room/room_commands.h"
#include "runner/room/room_draw.h"
#include "runner/room/room_effects.h"
#include "runner/room/variables/global_variables.h"
#include "runner/room/variables/variable_access.h"

void Room_Reset()
{
    FX_RoomsReset();
    g_VariableNoInstance = false;
    g_GameEndRunning = false;

    g_Score = 0;
    g_Lives = -1;
    g_Health = 100.0;
    g_CursorSprite = -1;
    g_ShowScore = true;
    g_ShowScoreSet = false;
    g_ShowLives = false;
    g_ShowHealth = false;
    g_FontTexturePageSize = 1024;

    g_RunRoom = nullptr;
    g_CameraManager.Reset();
    g_CameraManager = CCameraManager();
    g_DefaultCameraId = -1;

    // Ids handed out from here on start over, so layers and elements made before the reset must no
    // longer be in use.
    g_LayerIdCounter = 0;
    g_LayerMinimumId = 0;
    g_LayerElementIdCounter = 0;
    g_LayerTargetRoom = -1;
    g_LayerForceDrawDepth = false;
    g_LayerForcedDepth = 0.0f;
    g_TileMask = 0x7FFFFFFF;

    // Replacing the whole record resets each field to its default, including fields added later.
    g_AppSurface = AppSurfaceState{};
    g_RoomDraw = RoomDrawState{};
}
